#pragma once

// Root passes every permission check, so a case about a permission runs as the unprivileged user
// nobody: uid and gid 65534 and no supplementary groups (root's would still open group-owned files).
namespace Nobody {

constexpr unsigned id = 65534;

// In a child process: becomes nobody when it runs as root. False when that failed; a user other
// than root is held to the permissions already and stays as it is.
bool become();

} // namespace Nobody
