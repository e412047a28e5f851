// zev-xlsread: reads one old binary Excel workbook and hands its cells to the program on its
// standard output. The program starts it for every workbook it reads, so that a damaged file
// can only end this short-lived process.
#include "platform/office/xlsreader.h"

int main(int argc, char **argv)
{
    return office::xlsReaderMain(argc, argv);
}
