#pragma once

/** A rectangle in a window's pixels, constant-initialised in the table. */
struct HostStepArea
{
    int x = 0, y = 0, width = 0, height = 0;

    constexpr bool isEmpty() const noexcept { return width <= 0 || height <= 0; }
};

/** One step of torvell-host's editor pictures: a click at (x, y) of a
    window, a wait, then a grab of every top-level window of the plug-in.
    Later pages and windows are reached by adding rows. */
struct HostEditorStep
{
    /** The window clicked: "" is the editor's own window, anything else the
        title of another top-level window the plug-in opened. */
    const char* window;
    /** Where to click, in that window's pixels; x < 0: no click. */
    int x, y;
    /** Milliseconds after the click before the grab (or the next step). */
    int waitMs;
    /** The pictures' file name stem (NAME.png for the editor's window,
        NAME-window1.png ... for the others); null: no grab. */
    const char* grab;
    /** The title of the one window saved, as NAME.png (a window the click
        opened); null: the editor's window and every other one. */
    const char* onlyWindow = nullptr;
    /** Before the click the editor is deleted and the plug-in's next editor
        takes its place in the same window (settings read when an editor
        opens take effect). */
    bool newEditor = false;
    /** A window that may not show (a close button clicked only when its
        window is there): no such window skips the step instead of failing. */
    bool ifShown = false;
    /** Typed through XTest instead of a click ("ctrl+o": Control held, o
        pressed): the keys go to the window with the keyboard focus, which
        an earlier click gave. The step's window must be there. */
    const char* keys = nullptr;
    /** The click starts an animation (a page slides in): after the wait the
        step also waits, as a picture does, until two grabs in a row are equal
        (with notes playing, whose views never rest, at most settleTimeoutMs),
        so that on a loaded machine the next click does not land while the
        page is still sliding. */
    bool settles = false;
    // What the click (or, for opens, the keys) brings about. The step waits
    // for it (up to the session's wait limit) before its wait, so that on a loaded
    // machine the next click never comes before it. Only a click that gives
    // the focus, and keys that need the focus, are made again (every
    // repeatMs) while it has not come: any other click would undo itself
    // (close what it opened, switch back what it switched) if made again
    // after an effect that was merely slow to show.
    /** The title of a window the click opens ("": one without a title). */
    const char* opens = nullptr;
    /** The title of a window the click closes: no window of that title is
        left, so that the next click cannot land on it. */
    const char* closes = nullptr;
    /** The click gives the editor the keyboard focus. */
    bool focuses = false;
    /** The click changes what the window shows around it (a tab or a
        switch lights up, a page changes): the step waits until something
        there has changed. */
    bool changes = false;
    /** Where the picture shows a view drawn with OpenGL from the sounding
        audio (a spectrum, a history, an echo fan), in the pixels of the
        step's window; empty: no such view. With notes playing and the
        editor drawing with OpenGL, the picture is written only once that
        area, as far as an OpenGL window of the plug-in covers it, has shown
        a new frame between two grabs taken while the output sounded without
        a break, at several grabs, the written one among them, so that a
        slow renderer has drawn what it measured. Only the view's own area
        counts: the rest of an OpenGL window (meters painted into it) moves
        with the sound before the view has built up. */
    HostStepArea liveArea {};
    /** Where the picture shows level meters the editor repaints from the
        audio, in the pixels of the step's window; empty: no meters. With
        notes playing the picture is written only from a grab whose meters'
        area differs from the grab before, both taken while the output
        sounded without a break (the meters moved while it sounded), so that
        a busy message thread has repainted them. Only the meters' own area
        counts: on a busy machine another part of the page may repaint
        between two grabs while the meters still show the rest before. */
    HostStepArea meterArea {};

    // The same step with one of the options above, for the table below.
    constexpr HostEditorStep opening (const char* title) const { return with (&HostEditorStep::opens, title); }
    constexpr HostEditorStep closing (const char* title) const { return with (&HostEditorStep::closes, title); }
    constexpr HostEditorStep focusing() const { return with (&HostEditorStep::focuses, true); }
    constexpr HostEditorStep changing() const { return with (&HostEditorStep::changes, true); }
    constexpr HostEditorStep metering (int x, int y, int width, int height) const
    {
        return with (&HostEditorStep::meterArea, HostStepArea { x, y, width, height });
    }
    constexpr HostEditorStep live (int x, int y, int width, int height) const
    {
        return with (&HostEditorStep::liveArea, HostStepArea { x, y, width, height });
    }
    constexpr bool drawsLive() const noexcept { return ! liveArea.isEmpty(); }
    constexpr bool showsMeters() const noexcept { return ! meterArea.isEmpty(); }

private:
    template <typename Value>
    constexpr HostEditorStep with (Value HostEditorStep::*option, Value value) const
    {
        auto step = *this;
        step.*option = value;
        return step;
    }
};

/** The steps torvell-host --editor-png runs, in order. Header buttons are
    27 x 27 at y 11; a click goes to their middle. */
inline constexpr HostEditorStep hostEditorSteps[] = {
    // The editor as it opens, on the main page (at y 290): its output
    // meter's two channels at (1183, 35) of the page, 30 x 97 together.
    HostEditorStep { "", -1, -1, 0, "main" }.metering (1183, 290 + 35, 30, 97),
    HostEditorStep { "", 201 + 13, 11 + 13, 300, "settings" }.opening ("Settings"),   // Settings: the settings window opens
    // The settings window's tabs (27 x 27 at y 22, from x 129 in steps of 47), one page each.
    // The window opens on the System page; every other tab lights up when its page shows.
    { "Settings", 129 + 13, 22 + 13, 300, "settings-system" },
    HostEditorStep { "Settings", 176 + 13, 22 + 13, 300, "settings-midi" }.changing(),
    HostEditorStep { "Settings", 223 + 13, 22 + 13, 300, "settings-sample" }.changing(),
    HostEditorStep { "Settings", 270 + 13, 22 + 13, 300, "settings-riffbox" }.changing(),
    HostEditorStep { "Settings", 317 + 13, 22 + 13, 300, "settings-display" }.changing(),
    HostEditorStep { "Settings", 364 + 13, 22 + 13, 300, "settings-about" }.changing(),
    HostEditorStep { "", 201 + 13, 11 + 13, 0, nullptr }.closing ("Settings"),   // Settings again: it closes
    // FX: the effects page (its views at (1, 291)), drawn by OpenGL after
    // 300 ms; the equaliser's spectrum at (129, 48) of the view.
    HostEditorStep { "", 154 + 13, 11 + 13, 900, "fx-eq" }.live (1 + 129, 291 + 48, 1002, 187),
    // The effects page's tabs (36 x 35 at x 12, page at y 291): compressor
    // (its histories at (316, 48) of the view), delay (then its on/off
    // button at 85, 450), reverb. The delay's left echo fan hangs below its
    // centre (327, 26 of the view) from 48 to 175 pixels out; each level
    // enters at its right end and moves a step left at a time. Its left end,
    // just below the centre and outside the inner half-circle, is the last
    // part to fill (after about four fifths of the ring's 101 steps).
    HostEditorStep { "", 12 + 18, 291 + 56 + 17, 900, "fx-comp" }.changing().live (1 + 316, 291 + 48, 662, 187),
    HostEditorStep { "", 12 + 18, 291 + 146 + 17, 300, nullptr }.changing(),
    HostEditorStep { "", 85 + 13, 291 + 159 + 13, 900, "fx-delay" }.changing().live (1 + 327 - 175, 291 + 26 + 1, 175 - 40, 28),
    HostEditorStep { "", 12 + 18, 291 + 192 + 17, 900, "fx-reverb" }.changing(),
    // The riff page (Riffbox button at 60): its note map starts at (87, 339) in the
    // editor, 34 pixels a step, the lowest string's bars at y 99 of the map. The
    // Draw tool (third tool button, 321, 255 of the page) and a click on step 1
    // of that string draw a selected note; the bend editor's button (1117, 23 of
    // the page) then opens the bend editor (a window without a title); a second
    // click closes it. The waits let the page follow the selection before the
    // next click.
    { "", 60 + 13, 11 + 13, 1200, "riff" },
    // A click on an empty cell of the map (Select tool: nothing changes)
    // gives the map the keyboard focus; the page's shortcuts then open the
    // riff browser (Ctrl+O) and the riff save window (Ctrl+Shift+S), each
    // closed by its close button (26 x 26 at (width - 41, 22)). The save
    // window disables the editor until it closes.
    HostEditorStep { "", 87 + 34 * 12 + 17, 339 + 45 + 5, 0, nullptr }.focusing(),
    HostEditorStep { "", -1, -1, 900, "riff-browser", "presetWindow", false, false, "ctrl+o" }.opening ("presetWindow"),
    HostEditorStep { "presetWindow", 1220 - 41 + 13, 22 + 13, 0, nullptr }.closing ("presetWindow"),
    HostEditorStep { "", 87 + 34 * 12 + 17, 339 + 45 + 5, 0, nullptr }.focusing(),
    HostEditorStep { "", -1, -1, 600, "riff-save", "riffSaveWindow", false, false, "ctrl+shift+s" }.opening ("riffSaveWindow"),
    HostEditorStep { "riffSaveWindow", 520 - 41 + 13, 22 + 13, 0, nullptr }.closing ("riffSaveWindow"),
    // The factory riff's lowest string is empty from step 8 to 15: the note
    // is drawn at step 9.
    { "", 321 + 13, 290 + 255 + 13, 200, nullptr },
    { "", 87 + 34 * 9 + 17, 339 + 99 + 5, 800, nullptr },
    HostEditorStep { "", 1117 + 13, 290 + 23 + 13, 800, "riff-bend" }.opening (""),
    HostEditorStep { "", 1117 + 13, 290 + 23 + 13, 0, nullptr }.closing (""),
    // The dice button (662, 255 of the page) opens the dice window; its close
    // button (26 x 26 at (166, 270)) closes it.
    HostEditorStep { "", 662 + 13, 290 + 255 + 13, 600, "riff-dice", "Riff Dice" }.opening ("Riff Dice"),
    HostEditorStep { "Riff Dice", 166 + 13, 270 + 13, 0, nullptr, nullptr, false, true }.closing ("Riff Dice"),
    { "", 13 + 13, 11 + 13, 1200, nullptr, nullptr, false, false, nullptr, true },   // Main again, once the slide has ended
    // The MS equaliser's window (OpenGL after 100 ms), switched on by its
    // on/off button (26 x 26 at (31, 258)) so that it shows its spectrum
    // (at (30, 56) of its view, which a 1-pixel border surrounds).
    HostEditorStep { "", 399 + 10, 290 + 95 + 10, 900, nullptr }.opening ("ChannelEQ"),
    HostEditorStep { "ChannelEQ", 31 + 13, 258 + 13, 900, "channel-eq" }.live (1 + 30, 1 + 56, 1002, 187),
    // Its close button (26 x 26 at (1039, 15)): the window covers the main-page button.
    HostEditorStep { "ChannelEQ", 1039 + 13, 15 + 13, 0, nullptr, nullptr, false, true }.closing ("ChannelEQ"),
    // The preset bar (at 504, 11): its name opens the global preset browser,
    // its save button the global save dialog.
    HostEditorStep { "", 504 + 29 + 75, 11 + 13, 600, "preset-browser", "presetWindow" }.opening ("presetWindow"),
    HostEditorStep { "", 504 + 214 + 13, 11 + 13, 400, "preset-save-global", "presetSaveDialog" }.opening ("presetSaveDialog"),
    // Both close by their close buttons (26 x 26 at (width - 41, 22)).
    HostEditorStep { "presetSaveDialog", 520 - 41 + 13, 22 + 13, 0, nullptr }.closing ("presetSaveDialog"),
    HostEditorStep { "presetWindow", 1320 - 41 + 13, 22 + 13, 0, nullptr }.closing ("presetWindow"),
    // The equaliser's preset bar on the effects page (view at (1, 291), bar
    // at (10, 258) in it): its save button opens the effect save dialog, its
    // name the equaliser's browser (the dialog, centred, leaves the name free).
    // The page opens on the view shown last (the reverb): the equaliser's tab
    // first, so that the bar is the equaliser's.
    { "", 154 + 13, 11 + 13, 1200, nullptr, nullptr, false, false, nullptr, true },
    { "", 12 + 18, 291 + 101 + 17, 900, nullptr, nullptr, false, false, nullptr, true },
    HostEditorStep { "", 1 + 10 + 214 + 13, 291 + 258 + 13, 400, "preset-save-fx", "presetSaveDialog" }.opening ("presetSaveDialog"),
    HostEditorStep { "", 1 + 10 + 29 + 75, 291 + 258 + 13, 600, "preset-browser-fx", "presetWindow" }.opening ("presetWindow"),
    HostEditorStep { "presetWindow", 1000 - 41 + 13, 22 + 13, 0, nullptr }.closing ("presetWindow"),
    HostEditorStep { "presetSaveDialog", 520 - 41 + 13, 22 + 13, 0, nullptr }.closing ("presetSaveDialog"),
    // The Display page's OpenGL switch (at (50, 156) of the window) turns
    // OpenGL off (from the default, on), a new editor shows the effects page
    // drawn without it, then the switch turns it back as it was.
    HostEditorStep { "", 201 + 13, 11 + 13, 300, nullptr }.opening ("Settings"),
    { "Settings", 317 + 13, 22 + 13, 300, nullptr },
    { "Settings", 50, 156, 300, nullptr },
    HostEditorStep { "", 201 + 13, 11 + 13, 0, nullptr }.closing ("Settings"),
    // The new editor's effects page opens on the view shown last; its
    // equaliser tab makes sure it shows the equaliser.
    { "", 154 + 13, 11 + 13, 900, nullptr, nullptr, true, false, nullptr, true },
    { "", 12 + 18, 291 + 101 + 17, 900, "fx-eq-nogl" },
    // The compressor and the delay (switched on above) without OpenGL.
    { "", 12 + 18, 291 + 56 + 17, 900, "fx-comp-nogl" },
    { "", 12 + 18, 291 + 146 + 17, 900, "fx-delay-nogl" },
    HostEditorStep { "", 201 + 13, 11 + 13, 300, nullptr }.opening ("Settings"),
    { "Settings", 317 + 13, 22 + 13, 300, nullptr },
    { "Settings", 50, 156, 300, nullptr },
    HostEditorStep { "", 201 + 13, 11 + 13, 0, nullptr }.closing ("Settings"),
    // Editor (at 248, 11): the sample tune and gain editor opens; the same button closes it.
    HostEditorStep { "", 248 + 13, 11 + 13, 600, "sample-editor", "Edit" }.opening ("Edit"),
    HostEditorStep { "", 248 + 13, 11 + 13, 0, nullptr }.closing ("Edit"),
    // The tab page (Tab button at 107), its bottom row at y 255 of the page:
    // Follow host (804) goes off, so that the host's stopped position no
    // longer pulls the tab back to its start (a state with --tab follows
    // the host); then Next measure (660) three times, each served at the
    // next block and followed by the view at the next poll.
    { "", 107 + 13, 11 + 13, 1200, nullptr, nullptr, false, false, nullptr, true },
    { "", 804 + 13, 290 + 255 + 13, 300, nullptr },
    { "", 660 + 13, 290 + 255 + 13, 300, nullptr },
    { "", 660 + 13, 290 + 255 + 13, 300, nullptr },
    { "", 660 + 13, 290 + 255 + 13, 600, "tab" },
};
