// Misc_Utilities, the utility module: file facts and version strings, encoders, date-time
// values and the diagnostic channel, each in the file of its own that this header gathers.
#pragma once

#include "Diag_Out.h"
#include "dates/Date_Time.h"
#include "files/File_Info.h"
#include "format/Encoders.h"
