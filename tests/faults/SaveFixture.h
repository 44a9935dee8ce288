#pragma once

#include "SmallDisk.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// The files a save is tried on, each made in a fresh folder by a set-up function of the table of
// fixtures: plain files of several modes, hard links, symbolic links, attributes, ACLs, other owners,
// folders that refuse new files, full disks.
namespace SaveFixtures {

// A page of lines "<P>what line N</P>" CR LF, at least size bytes long.
QByteArray page(const char *what, qsizetype size);
extern const QByteArray shortOld;  // 5,000 bytes
extern const QByteArray longOld;   // 60,000 bytes

// The names a case saves to and watches; made by make(), then changed by the row's set-up.
struct Fixture
{
    // base/docs/page.htm, mode 0644, holding shortOld, and an empty base/elsewhere.
    bool make(const QString &base);
    // Gives the immutable folders back their flag, unmounts the bind mounts and the disk.
    void tearDown();

    QString base;
    QString docs;
    QString saveAs;      // the name given to the Save dialog
    QString file;        // the file that receives the bytes
    QStringList others;  // other names that must stay as they are: hard links, links on the way
    QByteArray old;      // empty when the file does not exist yet
    QStringList immutable;
    QStringList mounts;
    std::unique_ptr<SmallDisk> disk;

    QString elsewhere() const { return base + QStringLiteral("/elsewhere"); }
    void addHardLink();
    void makeImmutable(const QString &folder);
    // Moves the docs folder onto a full small disk; the file is made there again.
    bool moveToFullDisk();
};

using SetUp = void (*)(Fixture &);

void plain(Fixture &f);
void mode0751(Fixture &f);
void mode0600(Fixture &f);
void setIdBits(Fixture &f);
void hardLinks(Fixture &f);
void hardLinksShorter(Fixture &f);
void linkElsewhere(Fixture &f);
void linkChain(Fixture &f);
void danglingLink(Fixture &f);
void danglingAbsoluteLink(Fixture &f);
void longLinkName(Fixture &f);
void userAttribute(Fixture &f);
void aclEntry(Fixture &f);
void defaultAcl(Fixture &f);
void otherOwner(Fixture &f);
void groupWritableOtherOwner(Fixture &f);
void readOnlyFolder(Fixture &f);
void immutableFolder(Fixture &f);
void fullDiskReadOnlyFolder(Fixture &f);
void fullDiskHardLinks(Fixture &f);
void bindMounted(Fixture &f);

} // namespace SaveFixtures
