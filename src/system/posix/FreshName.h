#pragma once

#include <QByteArray>

#include <functional>

// A name no other user can foresee, for a file made exclusively: `prefix` and six random letters
// from the system's random source.
namespace FreshName {

// Tries make with up to 100 such names until one is not taken (make fails with EEXIST on a taken
// one); taken is the name it made. 0, or the error number.
int make(const QByteArray &prefix, const std::function<bool(const QByteArray &)> &make, QByteArray &taken);

} // namespace FreshName
