#pragma once
// The VB Err object as an exception: number, source and description.
// Every error of the platform layer is raised as vb::Error.
#include <QString>

#include <exception>
#include <string>

namespace vb {

class Error : public std::exception {
public:
    Error(long number, QString source, QString description, QString detail = {})
        : number_(number), source_(std::move(source)), description_(std::move(description)),
          detail_(std::move(detail)), what_(description_.toStdString()) {}

    long number() const { return number_; }
    const QString &source() const { return source_; }
    const QString &description() const { return description_; }
    // The underlying engine's own message (SQLite, ODBC, the file system), kept for diagnosis.
    const QString &detail() const { return detail_; }
    const char *what() const noexcept override { return what_.c_str(); }

private:
    long number_;
    QString source_;
    QString description_;
    QString detail_;
    std::string what_;
};

// VB run-time error numbers used by the layer.
namespace err {
constexpr long Overflow = 6;
constexpr long SubscriptOutOfRange = 9;
constexpr long DivisionByZero = 11;
constexpr long OutOfStringSpace = 14;
constexpr long TypeMismatch = 13;
constexpr long InvalidUseOfNull = 94;
constexpr long FileNotFound = 53;
constexpr long PathNotFound = 76;
constexpr long InvalidProcedureCall = 5;
// A value the user typed that the program refuses in words (the field and why are in the
// description): shown as a warning, not as a fault of the program.
constexpr long InvalidPropertyValue = 380;
} // namespace err

// The description of a run-time error number as the user reads it, in Slovenian ("Neujemanje
// tipov" for 13, a type mismatch, and so on).
QString errorDescription(long number);
// Throws vb::Error with the number, VB's description and the source "ZEV".
[[noreturn]] void raise(long number, const QString &detail = {});

} // namespace vb
