// PE files made when a case runs: one small, sound 64-bit program whose version resource
// holds the three keys tq asks for, and damaged forms of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tq::e2e {

// The bytes of the file of that kind; nullopt for an unknown kind. version is the
// X_Version_Info text of the kinds that keep one, read as UTF-8: each character becomes its
// UTF-16 units, the three-byte form of a surrogate (ED A0 80 to ED BF BF) that one unpaired
// unit, and any other byte the unit of its value (so ASCII text stays as it is).
//   sound               translation 0409/04B0; X_Version_Info version, X_Release_Info "rel",
//                       X_DateTime_Info "2024-05-06"
//   type_loop           the version type's entry leads back to the root directory
//   name_loop           the name directory's entry leads back to itself
//   language_loop       the language entry is a directory: the one it stands in
//   data_past_end       the data entry's address lies past the section
//   raw_data_past_end   the section's bytes start past the end of the file
//   data_size_wraps     the data's size is 4 GiB - 1: address and size pass 2^32
//   data_address_wraps  the data's address is 16 bytes below 2^32
//   pe_offset_wraps     the PE header's offset is 8 bytes below 2^32
//   many_sections       65535 sections, a table far past the end of the file
//   deep_tree           under the string table, a chain of 10,000 nodes each inside the
//                       one before, lengths taken modulo 2^16 as a careless writer would
//   binary_values       the three keys typed binary (wType 0): X_Version_Info the bytes of
//                       version as they are; X_Release_Info "abcd" reported 200 bytes long,
//                       past its node; X_DateTime_Info "2024-05-06 and more" reported 10
std::optional<std::string> Crafted_Pe(std::string_view kind, std::string_view version);

}  // namespace tq::e2e
