#include "FreshName.h"

#include <QRandomGenerator>

#include <cerrno>

int FreshName::make(const QByteArray &prefix, const std::function<bool(const QByteArray &)> &make, QByteArray &taken)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Drawn from the system's random source: in a shared folder another user must not foresee the name.
        QByteArray name = prefix;
        for (int i = 0; i < 6; ++i)
            name += letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
        if (make(name)) {
            taken = name;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}
