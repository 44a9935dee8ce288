"""With the Orca screen reader running, the Open dialog is heard as a person who cannot see it needs it:
the Look-in and type boxes with their values, a button with its description, the row under the focus on
the first arrow key in the list, and nothing of the list while a name is typed."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import orca_harness  # noqa: E402


def main():
    session = orca_harness.OrcaSession.from_command_line("orca_dialog")
    with session as s:
        s.widgets.text_area()
        site = os.path.join(s.home, "site")
        os.makedirs(site)
        for name in ("alpha.htm", "beta.htm", "contact.htm"):
            harness.write_bytes(os.path.join(site, name), b"<P>x</P>\r\n")
        s.settle(2)
        s.keys_step("Ctrl+O", "ctrl+o")
        dialog = s.dialogs.wait_for("Open")
        window = s.dialogs.window("Open")
        s.step("Type the folder")
        s.display.type(site + "/", window=window)
        s.display.key("Return", window=window)
        harness.wait_until(lambda: s.widgets.find(lambda a: a.getRoleName() == "combo box", "the folder box",
                                                  root=dialog).name == site, "the site folder shown")
        s.settle()
        s.step("Type a name")
        s.display.type("con", window=window)
        s.settle()
        # The names offered for it are read once the user moves into them, not over the typing.
        s.step("Down into the offer")
        s.display.key("Down", window=window)
        s.settle()
        s.step("Escape from the offer")
        s.display.key("Escape", window=window)
        s.settle()
        s.step("Tab to the type box")
        s.display.key("Tab", window=window)
        s.settle()
        # Open, Cancel, the Look-in box, the places, Back, Parent Directory, Create New Folder, the list.
        for count in range(2, 10):
            s.step(f"Tab {count}")
            s.display.key("Tab", window=window)
            s.settle()
        s.step("Up in the list")
        s.display.key("Up", window=window)
        s.settle()
        s.step("Escape")
        s.display.key("Escape", window=window)
        s.settle()
        s.dialogs.wait_to_close(dialog)
        s.display.key("ctrl+e")
        harness.expect_equal(s.program.wait_for_exit(), 0, "velloran's exit code after Ctrl+E")

    heard = session.speech()
    for step, said in heard.items():
        print(f"{step}: {said!r}")
    # The row a typed name selects is not read out over the typing.
    typed = heard.get("Type a name", [])
    harness.expect_equal([said for said in typed if "contact" in said or "tree" in said], [],
                         "what Orca said of the list while a name was typed")
    orca_harness.expect_spoken(heard, "Down into the offer", "contact.htm.")
    orca_harness.expect_spoken(heard, "Tab to the type box", "html Files (*.htm)")
    orca_harness.expect_spoken_within(heard, "Tab 4", r"^Look in: combo box\.$")
    orca_harness.expect_spoken_within(heard, "Tab 4", r"/home/site\.?$")
    orca_harness.expect_spoken(heard, "Tab 2", "Open the file named, or enter the folder named.")
    orca_harness.expect_spoken_within(heard, "Tab 6", r"^Go back to the folder shown before it")
    orca_harness.expect_spoken_within(heard, "Up in the list", r"^beta\.htm")


if __name__ == "__main__":
    harness.run_test(main)
