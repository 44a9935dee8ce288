#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

// Runs work in a forked child and returns the bytes it returned, once the child has ended. First the
// child runs prepare (become another user, limit the file size, …): when that returns false, work
// throws, or the child does not end normally, there is nothing.
std::optional<QByteArray> inChildProcess(const std::function<bool()> &prepare, const std::function<QByteArray()> &work);
