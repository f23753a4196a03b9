#pragma once

// What the user must hear of from code that has no window: a damaged file
// that was kept aside, a save that failed. Readers and writers of the data
// files post here from any thread; the launcher delivers the notices on its
// event loop (a toast while its window shows, else a message box). Notices
// posted before anyone listens wait and are delivered in order once the
// launcher listens, so nothing said during start-up is lost.

#include <QString>
#include <functional>

namespace lorvanta::notices {

struct Notice {
    QString caption; // a short title, e.g. "Lorvanta settings file problem"
    QString text;    // names the file and the reason
};

using Sink = std::function<void(const Notice&)>;

// Thread-safe. Delivered to the sink at once (on the posting thread) when one
// is set, else queued.
void post(const QString& caption, const QString& text);

// Sets the listener (an empty one stops listening); the queued notices are
// handed to it first, in the order they were posted.
void setSink(Sink sink);

// The queued notices, taken out of the queue (tests, the read-only tool).
QList<Notice> takePending();

} // namespace lorvanta::notices
