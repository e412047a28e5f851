/*
 * Lists printers, prints files and sends raw jobs through the CUPS library. Each operation makes
 * its own connection with connect(): destinations and printFile drop it on return, while a RawJob
 * keeps it from open() to close(), because the document's bytes travel over it. Failure texts come
 * from CUPS's last error, so they are read before another request can replace it.
 */
#include "platform/print/cupsclient.h"

#include <cups/cups.h>

#include <cmath>

#include <QByteArray>

namespace print::cups {

namespace {

// CUPS takes the connection limit in milliseconds but the limit for a stalled transfer in seconds.
constexpr int connectMsec = 3000;
constexpr double ioSeconds = 10.0;

struct HttpCloser {
    void operator()(http_t *h) const { httpClose(h); }
};
using Http = std::unique_ptr<http_t, HttpCloser>;

// Gives up when the server does not answer in time.
int giveUp(http_t *, void *) { return 0; }

// Returns an empty pointer, with the reason in `error`, when no connection is made; callers test
// it before going on.
Http connect(QString *error)
{
    cupsSetServer(nullptr); // the server CUPS_SERVER names now, else the system's
    const char *server = cupsServer();
    http_t *h = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED,
                             1, connectMsec, nullptr);
    if (!h) {
        if (error)
            *error = QStringLiteral("Strežnik za tiskanje (%1) ni dosegljiv.")
                         .arg(QString::fromLocal8Bit(server));
        return Http();
    }
    httpSetTimeout(h, ioSeconds, giveUp, nullptr);
    return Http(h);
}

QString lastError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// No value when the printer's details cannot be had or its default size is missing or not
// positive.
std::optional<PageSetup> paperOf(http_t *h, cups_dest_t *dest)
{
    cups_dinfo_t *info = cupsCopyDestInfo(h, dest);
    if (!info)
        return std::nullopt;
    cups_size_t size{};
    const bool ok = cupsGetDestMediaDefault(h, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
    cupsFreeDestInfo(info);
    if (!ok || size.width <= 0 || size.length <= 0)
        return std::nullopt;
    // CUPS gives sizes in hundredths of a millimetre; an inch is 2540 of them and 1440 twips. A
    // width of 21000 gives 11905.5, rounded to 11906. The margins stay unrounded.
    auto twips = [](int hundredthsMm) { return hundredthsMm * 1440.0 / 2540.0; };
    PageSetup page;
    page.paper = QSizeF(std::round(twips(size.width)), std::round(twips(size.length)));
    page.paperSize = paperSizeOf(page.paper);
    page.margins = QMarginsF(twips(size.left), twips(size.top), twips(size.right), twips(size.bottom));
    return page;
}

} // namespace

std::optional<std::vector<Destination>> destinations(QString *error)
{
    Http h = connect(error);
    if (!h)
        return std::nullopt;
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests2(h.get(), &dests);
    // No printers is not a failure in itself: with a successful status an empty list is returned.
    // IPP_STATUS_OK_EVENTS_COMPLETE is the last of the success codes.
    if (n <= 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (error)
            *error = QStringLiteral("Strežnik za tiskanje ne da seznama tiskalnikov: %1").arg(lastError());
        cupsFreeDests(n, dests);
        return std::nullopt;
    }
    std::vector<Destination> out;
    for (int i = 0; i < n; ++i) {
        cups_dest_t *d = &dests[i];
        // An instance is a saved set of options for a printer, not another printer, so it is left
        // out of the list.
        if (d->instance)
            continue;
        Destination dest;
        dest.name = QString::fromUtf8(d->name);
        dest.isDefault = d->is_default != 0;
        dest.paper = paperOf(h.get(), d);
        out.push_back(std::move(dest));
    }
    cupsFreeDests(n, dests);
    return out;
}

// The options are built up one by one: cupsAddOption returns the new count and may move the array,
// so both must be passed on to the next call and to cupsFreeOptions.
bool printFile(const QString &printer, const QString &path, const QString &title,
               const PageSetup &page, QString *error)
{
    Http h = connect(error);
    if (!h)
        return false;
    cups_option_t *options = nullptr;
    int n = 0;
    const QByteArray copies = QByteArray::number(page.copies);
    n = cupsAddOption("copies", copies.constData(), n, &options);
    const QByteArray media = paperMediaName(page.paperSize).toUtf8();
    // Without a media name the option is left out, and the paper stays the printer's own choice.
    if (!media.isEmpty())
        n = cupsAddOption("media", media.constData(), n, &options);
    const QByteArray source = paperBinSource(page.paperBin).toUtf8();
    // Automatic bin choice is expressed by sending no source at all.
    if (!source.isEmpty() && page.paperBin != vbPRBNAuto)
        n = cupsAddOption("media-source", source.constData(), n, &options);
    const int job = cupsPrintFile2(h.get(), printer.toUtf8().constData(),
                                   path.toLocal8Bit().constData(), title.toUtf8().constData(), n,
                                   options);
    cupsFreeOptions(n, options);
    // Job numbers are positive; 0 means that the server took no job.
    if (job <= 0) {
        if (error)
            *error = QStringLiteral("Tiskalnik %1 ni sprejel izpisa: %2").arg(printer, lastError());
        return false;
    }
    return true;
}

// A positive `job` is the sole mark of an open job. The printer's name is kept in UTF-8 for the
// calls that follow open().
struct RawJob::State {
    Http http;
    QByteArray printer;
    int job = 0;
};

RawJob::RawJob() : d(std::make_unique<State>()) {}

// A job still open here never had its document finished, so it is cancelled rather than left
// unfinished on the server.
RawJob::~RawJob()
{
    if (isOpen()) {
        cupsCancelJob2(d->http.get(), d->printer.constData(), d->job, 0);
    }
}

bool RawJob::isOpen() const
{
    return d->job > 0;
}

// The order is fixed by the protocol: create the job, start its one document, then send bytes with
// write() and finish with close().
bool RawJob::open(const QString &printer, const QString &title, QString *error)
{
    d->http = connect(error);
    if (!d->http)
        return false;
    d->printer = printer.toUtf8();
    const QByteArray name = title.toUtf8();
    d->job = cupsCreateJob(d->http.get(), d->printer.constData(), name.constData(), 0, nullptr);
    if (d->job <= 0) {
        if (error)
            *error = QStringLiteral("Tiskalnik %1 ne sprejme posla: %2").arg(printer, lastError());
        d->job = 0;
        return false;
    }
    // HTTP_STATUS_CONTINUE says that the server is ready for the document's bytes. The final 1
    // marks this document as the job's last.
    if (cupsStartDocument(d->http.get(), d->printer.constData(), d->job, name.constData(),
                          CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        if (error)
            *error = QStringLiteral("Tiskalnik %1 ne sprejme posla: %2").arg(printer, lastError());
        // The error text is read above, before the cancel request can overwrite it. Clearing `job`
        // keeps the destructor from cancelling again.
        cupsCancelJob2(d->http.get(), d->printer.constData(), d->job, 0);
        d->job = 0;
        return false;
    }
    return true;
}

// Writing no bytes succeeds on an open job; on one that is not open it returns false and leaves
// `error` untouched.
bool RawJob::write(const QByteArray &bytes, QString *error)
{
    if (!isOpen())
        return false;
    if (bytes.isEmpty())
        return true;
    if (cupsWriteRequestData(d->http.get(), bytes.constData(), static_cast<size_t>(bytes.size()))
        != HTTP_STATUS_CONTINUE) {
        if (error)
            *error = QStringLiteral("Pisanje na tiskalnik ni uspelo: %1").arg(lastError());
        return false;
    }
    return true;
}

bool RawJob::close(QString *error)
{
    if (!isOpen())
        return false;
    const ipp_status_t status = cupsFinishDocument(d->http.get(), d->printer.constData());
    // Cleared whatever the status, so after a refused finish the job also counts as closed and the
    // destructor sends no cancel.
    d->job = 0;
    d->http.reset();
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (error)
            *error = QStringLiteral("Tiskalnik ni sprejel posla: %1").arg(lastError());
        return false;
    }
    return true;
}

} // namespace print::cups
