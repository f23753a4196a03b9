/*
 * Asks one plugin synchronously: a local event loop runs until the client's completion arrives,
 * and then the answer, or the approval error, becomes rows.
 */
#include "plugins/waitingresults.h"

#include "plugins/queries.h"

#include <QEventLoop>

namespace lorvanta {

void WaitingPluginResults::addResults(const PluginRoute& route, const QString& input,
                                      RowList& rows) {
    const TScriptPlugin& p = *route.plugin;
    TScriptPluginManager& manager = *plugins_.manager();
    plugins::QueryAnswer answer;
    if (manager.approvedToRun(&p)) {
        // The loop keeps events flowing so the asynchronous query can progress; the callback's
        // by-reference captures stay valid because this frame waits.
        QEventLoop loop;
        bool answered = false;
        client_.query(runSpecOf(p, manager), queryParamsOf(p, route.search, route.keyword, input),
                      [&](const plugins::QueryAnswer& a) {
                          answer = a;
                          answered = true;
                          loop.quit();
                      });
        // A start that fails answers before the call returns.
        if (!answered) loop.exec();
    } else {
        answer.error = QStringLiteral("The script changed since it was enabled; enable it again");
    }
    appendAnswerRows(p, answer, setup_.comboheaders, rows);
}

} // namespace lorvanta
