"""The session's own D-Bus session bus, not the caller's, and the accessibility bus (AT-SPI) that registers
itself on it."""

from waits import HarnessError, wait_until

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class Buses:
    def __init__(self, children, env, display):
        self._children = children
        # The session's environment: the session bus's address goes into it for every later process.
        self._env = env
        self._display = display
        self.address = None
        self.launcher = None

    def start_session_bus(self):
        child, address = self._children.start_reporting("dbus-daemon", lambda fd: [
            "dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={fd}"], self._env)
        self._children.add(child)
        if not address.startswith(("unix:", "tcp:")):
            raise HarnessError(f"the session bus did not start (see dbus-daemon.log): {address!r}")
        self.address = address
        self._env["DBUS_SESSION_BUS_ADDRESS"] = address

    def start_accessibility_bus(self):
        self.launcher = self._children.spawn("at-spi-bus-launcher", [BUS_LAUNCHER, "--launch-immediately"])
        run = self._display.run

        def ready():
            if not self.launcher.running():
                raise HarnessError("the accessibility bus launcher ended:\n" + self.launcher.log_text())
            reply = run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                        check=False).stdout
            if "boolean true" not in reply:
                return False
            return "AT_SPI_BUS" in run(["xprop", "-root", "AT_SPI_BUS"], check=False).stdout
        wait_until(ready, "the accessibility bus (org.a11y.Bus)")
