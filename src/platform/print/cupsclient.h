#pragma once
// The print server (CUPS) as the printer object needs it: its printers and their paper,
// printing a finished PDF, and raw jobs. Every call gives up after a few seconds, so a
// server that is gone never holds the program. The server is the one CUPS_SERVER names,
// else the system's.
#include "platform/print/pagesetup.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace print::cups {

struct Destination {
    QString name;
    bool isDefault = false;
    std::optional<PageSetup> paper; // the printer's default paper, when it reports one
};

// The printers of the server, in its order; no value (and the reason in `error`) when the
// server cannot be reached.
std::optional<std::vector<Destination>> destinations(QString *error);

// Prints a PDF file on `printer` as one job named `title`, with the paper, bin and copies of
// `page`. False, with the reason in `error`, when the server refuses it.
bool printFile(const QString &printer, const QString &path, const QString &title,
               const PageSetup &page, QString *error);

// A raw job: its bytes reach the printer's device as they are (application/vnd.cups-raw).
class RawJob {
public:
    RawJob();
    ~RawJob();
    bool open(const QString &printer, const QString &title, QString *error);
    bool write(const QByteArray &bytes, QString *error);
    bool close(QString *error);
    bool isOpen() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace print::cups
