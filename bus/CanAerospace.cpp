/*
 * Names CANaerospace data types and node services in two tables indexed directly by code, so a
 * caller must check the code against the table's count before it looks up a name.
 */
#include "bus/CanAerospace.h"

namespace bus {

const char* const kDataTypeNames[kDataTypeCount] = {
    "NODATA", "ERROR",  "FLOAT",   "LONG",    "ULONG", "BLONG",  "SHORT",  "USHORT", "BSHORT",  "CHAR",    "UCHAR",
    "BCHAR",  "SHORT2", "USHORT2", "BSHORT2", "CHAR4", "UCHAR4", "BCHAR4", "CHAR2",  "UCHAR2",  "BCHAR2",  "MEMID",
    "CHKSUM", "ACHAR",  "ACHAR2",  "ACHAR4",  "CHAR3", "UCHAR3", "BCHAR3", "ACHAR3", "DOUBLEH", "DOUBLEL",
};

const char* const kServiceCodeNames[kServiceCodeCount] = {
    "IDS", "NSS", "DDS", "DUS", "SCS", "TIS", "FPS", "STS", "FSS", "TCS", "BSS", "NIS", "MIS", "MCS", "CSS", "DSS",
};

}  // namespace bus
