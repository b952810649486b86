"""The window follows the desktop's light or dark style, live."""

import unittest

from services import SettingsPortal
from shell_case import ShellTestCase

# The page reports what prefers-color-scheme says now and at every change,
# with a number of its own, so a reload would show as a new number.
STYLE_PAGE = """
<script>
const load = Math.random();
const dark = matchMedia("(prefers-color-scheme: dark)");
report({ load, dark: dark.matches });
dark.addEventListener("change", () => report({ load, dark: dark.matches }));
</script>
"""

DARK, LIGHT = 1, 2


class DesktopStyleTest(ShellTestCase):
    def start_portal(self, scheme):
        bus = self.start_bus(with_notification_server=False)
        portal = SettingsPortal(bus, scheme)
        self.addCleanup(portal.stop)
        return portal

    def test_the_page_follows_the_portal_from_the_start_and_when_it_switches(self):
        portal = self.start_portal(DARK)
        self.app_page(STYLE_PAGE)
        self.start_shell()
        first = self.server.next_report()
        self.assertTrue(first["dark"], first)

        portal.switch(LIGHT)
        second = self.server.next_report()
        self.assertEqual(second, {"load": first["load"], "dark": False})
        portal.switch(DARK)
        self.assertEqual(self.server.next_report(), {"load": first["load"], "dark": True})
        # No reload: the web app was fetched once.
        self.assertEqual(len([p for m, p, _ in self.server.requests if p.split("?")[0] == "/app/"]), 1)


if __name__ == "__main__":
    unittest.main()
