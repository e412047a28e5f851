#pragma once
// The waits that let the user's keys and clicks run in the middle of a task (DoEvents): how many
// run one inside the other. A handler that such a wait runs (a save clicked while a build of the
// statement shows its progress) is another task of the program than the one that waits, one
// level deeper.
namespace vb {

inline int doEventsDepth = 0;

} // namespace vb
