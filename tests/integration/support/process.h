#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorotask.h>

namespace pickora::testing {

struct ProcessResult {
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

// Runs a program (no shell) while this process's event loop keeps running, so that the program
// may talk to us through the X server (reading our clipboard, for instance).
inline ProcessResult runProgram(const QString& program, const QStringList& arguments) {
    const auto run = [](QString program, QStringList arguments) -> QCoro::Task<ProcessResult> {
        QProcess process;
        ProcessResult result;
        auto coProcess = qCoro(process);
        if (!co_await coProcess.start(program, arguments, QIODevice::ReadOnly)) co_return result;
        result.finished = co_await coProcess.waitForFinished(std::chrono::seconds(30));
        result.exitCode = process.exitCode();
        result.output = process.readAllStandardOutput();
        co_return result;
    };
    return QCoro::waitFor(run(program, arguments));
}

} // namespace pickora::testing
