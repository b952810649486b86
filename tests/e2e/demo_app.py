"""What the demo web app looks like from outside, for tests and screenshots."""

from harness import close_to, wait_for

PITCH = (0x0A, 0x5A, 0x3C)
AMBER = (0xF5, 0xB8, 0x3D)
CHALK = (0xF6, 0xF3, 0xEA)


def shows_demo_app(x, window):
    """The striped header band on top and the chalk page below it: the start
    page has stripes from top to bottom and no chalk anywhere."""
    pixel = x.screenshot(window)
    return close_to(pixel(5, 5), PITCH) and close_to(pixel(5, pixel.height - 5), CHALK)


def amber_buttons(x, window, colour=AMBER):
    """The amber buttons (or those of another `colour`) as (left, top, right,
    bottom) boxes. The header's amber rule spans the whole width and the
    heading's letters are narrow, so only runs of button width count."""
    pixel = x.screenshot(window)
    boxes = []
    for y in range(pixel.height):
        run_start = None
        for px in range(pixel.width + 1):
            amber = px < pixel.width and close_to(pixel(px, y), colour)
            if amber and run_start is None:
                run_start = px
            elif not amber and run_start is not None:
                if 80 <= px - run_start <= 400:
                    for box in boxes:
                        if box[3] == y - 1 and abs(box[0] - run_start) <= 12:
                            box[3] = y
                            box[0], box[2] = min(box[0], run_start), max(box[2], px - 1)
                            break
                    else:
                        boxes.append([run_start, y, px - 1, y])
                run_start = None
    return [tuple(box) for box in boxes if box[3] - box[1] >= 12]


def notify_button(x, window):
    """The notification card comes first, so its button is the leftmost of
    the amber ones; waits until the page has drawn it and returns its box."""
    def found():
        buttons = amber_buttons(x, window) if shows_demo_app(x, window) else []
        return min(buttons, key=lambda box: (box[0], box[1])) if buttons else None
    return wait_for(found, what="the demo app's notify button")


def notify_button_centre(x, window):
    left, top, right, bottom = notify_button(x, window)
    return (left + right) // 2, (top + bottom) // 2


def export_button_centre(x, window):
    """The export button is the topmost of the green ("secondary") buttons;
    waits until the page has drawn it and returns its centre."""
    def found():
        buttons = amber_buttons(x, window, PITCH) if shows_demo_app(x, window) else []
        return min(buttons, key=lambda box: (box[1], box[0])) if buttons else None
    left, top, right, bottom = wait_for(found, what="the demo app's export button")
    return (left + right) // 2, (top + bottom) // 2
