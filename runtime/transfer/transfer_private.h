// Every private header of the transfer folder, for its tests and fuzz targets that reach into
// the whole folder. The folder's own files include the parts they use: statement.h (the
// statement's flags, modes, edit records and control), interpreter.h (the format interpreter),
// conversion.h (text to numbers), input.h (input items and the list-directed scanner),
// output.h (output items and editing), fields.h (the formatted READ's fields), extended.h.
// Other folders include transfer/transfer.h only.
#ifndef NV_TRANSFER_TRANSFER_PRIVATE_H
#define NV_TRANSFER_TRANSFER_PRIVATE_H

#include "nv_format_codes.h"
#include "transfer/conversion.h"
#include "transfer/extended.h"
#include "transfer/fields.h"
#include "transfer/input.h"
#include "transfer/interpreter.h"
#include "transfer/output.h"
#include "transfer/statement.h"
#include "transfer/transfer.h"

#endif
