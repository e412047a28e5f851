#pragma once
// The paper of a printer page: size, unprintable edges, orientation, bin and copies, with the
// paper numbers of the printer object (9 = A4, 20 = envelope #10, 256 = own size).
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace print {

enum Orientation : int { vbPRORPortrait = 1, vbPRORLandscape = 2 };

enum PaperSizes : int {
    vbPRPSLetter = 1,
    vbPRPSLegal = 5,
    vbPRPSA3 = 8,
    vbPRPSA4 = 9,
    vbPRPSA5 = 11,
    vbPRPSEnv10 = 20,
    vbPRPSEnvDL = 27,
    vbPRPSUser = 256,
};

enum PaperBins : int {
    vbPRBNUpper = 1,
    vbPRBNLower = 2,
    vbPRBNMiddle = 3,
    vbPRBNManual = 4,
    vbPRBNEnvelope = 5,
    vbPRBNEnvManual = 6,
    vbPRBNAuto = 7,
    vbPRBNTractor = 8,
    vbPRBNSmallFmt = 9,
    vbPRBNLargeFmt = 10,
    vbPRBNLargeCapacity = 11,
    vbPRBNCassette = 14,
};

struct PageSetup {
    int paperSize = vbPRPSA4;
    QSizeF paper{11906, 16838};            // portrait width and height, twips
    QMarginsF margins{360, 360, 360, 360}; // unprintable edges of the portrait page, twips
    int orientation = vbPRORPortrait;
    int paperBin = vbPRBNAuto;
    int copies = 1;

    // The page as it lies: landscape swaps width and height.
    QSizeF pageSize() const;
    // The printable area of the page as it lies, from the page's top left corner.
    QRectF printable() const;
};

// The portrait size in twips of a paper number; an empty size for a number not known.
QSizeF paperSizeTwips(int paperSize);
// The media name of a paper number for the print server ("iso_a4_210x297mm"); empty when none.
QString paperMediaName(int paperSize);
// The paper number of a portrait size in twips (within 1 mm), else vbPRPSUser.
int paperSizeOf(QSizeF paper);
// The media source of a bin for the print server ("manual", "envelope"); empty when none.
QString paperBinSource(int paperBin);

} // namespace print
