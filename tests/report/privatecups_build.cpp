// The private print server of the print tests, built into the report tests as well.
#include "platform/print/privatecups.cpp"
