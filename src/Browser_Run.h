// A run of tq on the files a browser page holds: the request and the answer as bytes, for the
// WebAssembly module's entry point (src/tq_browser.cpp) and its tests.
//
// Both are a row of records, each a tag byte, its length as 32 bits little-endian and that many
// bytes. A request holds
//   'a'  a parameter: the options, the source name and the page's parameters, in order
//   'f'  a file's name (relative names are taken from the folder "/"), then 'c' its bytes and
//        't' its last-write time in seconds since 1970 (decimal digits, "-" before past ones)
//   'd'  the current folder ("/" when there is none)
//   'n'  the current moment in milliseconds since 1970 (decimal digits)
//   'e'  an environment variable, NAME=VALUE
// and the answer
//   'x'  the exit code (decimal digits), 'o' standard output, 'r' standard error,
//   'f'  then 'c' the full name and the bytes of each file the run wrote, in order.
// The clock is UTC and the locale C: a request cannot change either.
#pragma once

#include <string>
#include <string_view>

#include "Driver.h"

namespace tq {

std::string Run_Browser_Request(std::string_view request, const Run_Options& options = {});

// Appends one record.
void Append_Record(std::string& out, char tag, std::string_view bytes);

}  // namespace tq
