#include "report/outputservices.h"

#include "report/rawjobs.h"
#include "report/richtext.h"

namespace report {

void installOutputServices(EngineState &st)
{
    if (!st.richText)
        st.richText = std::make_shared<RichTextBlocks>();
    // Raw jobs begin afresh with every run (a new .prn file beside a new PDF).
    if (!st.raw || dynamic_cast<RawJobs *>(st.raw.get()))
        st.raw = std::make_shared<RawJobs>(st);
}

} // namespace report
