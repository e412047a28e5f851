#pragma once
// Raw printer jobs of the text modes: lines, cells and control codes that reach a character
// printer unchanged, as jobs of their own on the printer's queue ("POS" for text, "KODE" for
// control codes that end the page document first). A preview sends nothing.
//
// The PDF printer takes no raw jobs: their bytes go to a file beside the PDF, named like it
// with the extension ".prn".
#include "report/engine.h"

#include <QString>

namespace report {

class RawJobs : public RawOutput {
public:
    explicit RawJobs(EngineState &st) : st_(st) {}
    ~RawJobs() override;

    void SendRawBytes(const QString &codes, bool last) override;
    void RawSpoolWrite(const QString &text, bool last) override;

    // The file the PDF printer's raw bytes went to in this run (empty when none).
    QString prnFile() const { return prnFile_; }

private:
    bool open(const QString &jobName);
    void write(const QString &text);
    void close();

    EngineState &st_;
    bool rawJobOpen_ = false; // a job is open (rawJobHandle)
    bool toFile_ = false;     // the open job goes to the .prn file
    QString prnFile_;
};

} // namespace report
