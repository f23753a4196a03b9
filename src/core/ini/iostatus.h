#pragma once

#include <QString>

namespace lorvanta {

// Outcome of a file operation: a code a caller can branch on, and a text
// for the user or the log that names the file and the reason.
class IoStatus {
public:
    // Refused: the program will not write the file (it would overwrite a
    // damaged one that could not be kept aside).
    enum class Code {
        Ok,
        OpenFailed,
        WriteFailed,
        RenameFailed,
        ReadFailed,
        Busy,
        Interrupted,
        Refused
    };

    IoStatus() = default;
    static IoStatus failure(Code code, QString detail) { return IoStatus(code, std::move(detail)); }

    bool ok() const { return code_ == Code::Ok; }
    Code code() const { return code_; }
    const QString& detail() const { return detail_; }
    // The file the operation was about, where the writer says it (empty
    // otherwise): failures are remembered per file (see reportSave).
    const QString& file() const { return file_; }
    IoStatus aboutFile(QString file) const {
        IoStatus s = *this;
        s.file_ = std::move(file);
        return s;
    }

private:
    IoStatus(Code code, QString detail) : code_(code), detail_(std::move(detail)) {}
    Code code_ = Code::Ok;
    QString detail_;
    QString file_;
};

} // namespace lorvanta
