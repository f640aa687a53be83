// The page's side of the browser backend: makes, shows and places the
// in-page windows, controls and dialogs the program asks for (by window
// handle), copies framebuffer pixels to the canvases, and turns a person's
// input into events of five numbers [kind, window, a, b, c] that the
// program's event loop waits for (backend.cpp names the kinds).
"use strict";

const LumvexPage = (() => {
    const ev = {mouse: 1, resized: 2, menu: 3, scroll: 4, button: 5, dialogClick: 6,
                dialogKey: 7, close: 8, enter: 9, boxClosed: 10};
    const wm = {mouseMove: 0x200, lButtonDown: 0x201, lButtonUp: 0x202};
    const dialogKeys = {Tab: 0, BackTab: 1, ArrowUp: 2, ArrowDown: 3, ArrowLeft: 4,
                        ArrowRight: 5, Enter: 6, Escape: 7};
    // The classic frame of a fixed window: a caption of 20 and a border of 1.
    const classicCaption = 20, classicBorder = 1;

    const parts = new Map(); // handle -> {kind, frame, client, canvas, ...}
    const queue = [];
    let waiting = null;
    const idleWaiters = [];
    let programEnded = false;
    let zOrder = 10;

    // While the address's actions run the page takes no input: a person's
    // clicks and keys would mix into the link's plot or open a dialog that
    // stops the address. The windows are inert and their input is dropped.
    let takingInput = true;
    const inputKinds = new Set([ev.mouse, ev.menu, ev.scroll, ev.button, ev.dialogClick,
                                ev.dialogKey, ev.close, ev.enter]);

    function post(...event) {
        if (!takingInput && inputKinds.has(event[0]))
            return;
        while (event.length < 5)
            event.push(0);
        if (waiting) {
            const resolve = waiting;
            waiting = null;
            resolve(event);
        } else {
            queue.push(event);
        }
    }

    function desktop() { return document.getElementById("desktop"); }

    function el(tag, cls, parent) {
        const e = document.createElement(tag);
        if (cls)
            e.className = cls;
        if (parent)
            parent.appendChild(e);
        return e;
    }

    // "&Datei" as text with its mnemonic underlined; returns the letter.
    function mnemonicLabel(target, text) {
        const at = text.indexOf("&");
        if (at < 0 || at + 1 >= text.length) {
            target.textContent = text;
            return null;
        }
        target.append(text.slice(0, at));
        el("u", null, target).textContent = text[at + 1];
        target.append(text.slice(at + 2));
        return text[at + 1].toLowerCase();
    }

    // --- Menu bar ------------------------------------------------------------------------

    function buildMenuBar(h, frame, menu) {
        const bar = el("div", "lv-menubar", frame);
        bar.setAttribute("role", "menubar");
        const tops = [];
        let open = null;
        // Where the focus was before the menu bar took it (F10, Alt+letter,
        // a click on a title); it goes back there when the menu bar is left.
        let returnFocus = null;
        function enter() {
            if (!bar.contains(document.activeElement))
                returnFocus = document.activeElement;
        }
        function leave() {
            close();
            const back = returnFocus;
            returnFocus = null;
            if (back && back.isConnected && back !== document.body && !back.closest("[inert]"))
                back.focus({preventScroll: true});
            else if (bar.contains(document.activeElement))
                frame.focus({preventScroll: true});
        }
        function close() {
            if (open) {
                open.list.hidden = true;
                open.title.classList.remove("lv-open");
                open.title.setAttribute("aria-expanded", "false");
            }
            open = null;
            frame.classList.remove("lv-menu-open");
        }
        function openMenu(top, focusFirst) {
            enter();
            close();
            open = top;
            // The window with an open menu lies above the windows it owns.
            frame.classList.add("lv-menu-open");
            top.list.hidden = false;
            top.list.style.left = "";
            const room = desktop().getBoundingClientRect().right;
            const right = top.list.getBoundingClientRect().right;
            if (right > room)
                top.list.style.left = Math.min(0, room - right) + "px";
            top.title.classList.add("lv-open");
            top.title.setAttribute("aria-expanded", "true");
            top.title.focus();
            if (focusFirst && top.items.length)
                top.items[0].focus();
        }
        function choose(id) {
            leave();
            post(ev.menu, h, id);
        }
        for (const entry of menu) {
            const title = el("div", "lv-menutitle", bar);
            title.tabIndex = -1;
            title.setAttribute("role", "menuitem");
            title.setAttribute("aria-haspopup", "menu");
            title.setAttribute("aria-expanded", "false");
            const key = mnemonicLabel(el("span", "lv-label", title), entry.text);
            const list = el("div", "lv-menu", title);
            list.setAttribute("role", "menu");
            list.hidden = true;
            const top = {title, list, key, items: []};
            for (const item of entry.popup || []) {
                if (!item) {
                    el("div", "lv-separator", list).setAttribute("role", "separator");
                    continue;
                }
                const row = el("div", "lv-menuitem", list);
                row.tabIndex = -1;
                row.setAttribute("role", "menuitem");
                row.dataset.command = item.id;
                row.dataset.key = mnemonicLabel(row, item.text) || "";
                row.addEventListener("click", e => { e.stopPropagation(); choose(item.id); });
                row.addEventListener("mousemove", () => row.focus());
                top.items.push(row);
            }
            title.addEventListener("mousedown", e => {
                if (e.target !== title && !title.contains(e.target) || list.contains(e.target))
                    return;
                e.preventDefault();
                open === top ? leave() : openMenu(top, false);
            });
            title.addEventListener("mouseenter", () => { if (open && open !== top) openMenu(top, false); });
            tops.push(top);
        }
        bar.addEventListener("keydown", e => {
            const focusedTop = tops.findIndex(t => t.title === document.activeElement);
            if (!open && focusedTop < 0)
                return;
            const i = open ? tops.indexOf(open) : focusedTop;
            const at = open ? open.items.indexOf(document.activeElement) : -1;
            const letter = e.key.length === 1 && !e.ctrlKey && !e.metaKey;
            if (e.key === "Escape" || e.key === "F10" || e.key === "Tab") {
                leave();
            } else if (e.key === "ArrowRight" || e.key === "ArrowLeft") {
                const next = tops[(i + (e.key === "ArrowRight" ? 1 : tops.length - 1)) % tops.length];
                if (open)
                    openMenu(next, true);
                else
                    next.title.focus();
            } else if (!open && (e.key === "ArrowDown" || e.key === "Enter" || e.key === " ")) {
                openMenu(tops[i], true);
            } else if (open && (e.key === "ArrowDown" || e.key === "ArrowUp")) {
                const n = open.items.length;
                const j = at < 0 ? (e.key === "ArrowDown" ? 0 : n - 1)
                                 : (at + (e.key === "ArrowDown" ? 1 : n - 1)) % n;
                open.items[j].focus();
            } else if (open && (e.key === "Enter" || e.key === " ")) {
                if (at >= 0)
                    choose(Number(open.items[at].dataset.command));
            } else if (letter && open) {
                const row = open.items.find(r => r.dataset.key === e.key.toLowerCase());
                if (row)
                    choose(Number(row.dataset.command));
                else
                    return;
            } else if (letter && !e.altKey) {
                const top = tops.find(t => t.key === e.key.toLowerCase());
                if (top)
                    openMenu(top, true);
                else
                    return;
            } else {
                return;
            }
            e.preventDefault();
            e.stopPropagation();
        });
        document.addEventListener("mousedown", e => { if (open && !bar.contains(e.target)) close(); });
        // Alt+letter opens a menu of the active main window; F10 gives its
        // menu bar the focus on the first title.
        frame.lvMnemonic = key => {
            const top = tops.find(t => t.key === key);
            if (top)
                openMenu(top, true);
            return !!top;
        };
        frame.lvMenuBar = () => {
            enter();
            tops[0].title.focus();
        };
        frame.lvMenuOpen = () => open !== null;
        // The menu items that the program shows as check boxes, with their state.
        frame.lvMenuChecks = checks => {
            for (const [command, checked] of checks)
                for (const top of tops)
                    for (const row of top.items)
                        if (Number(row.dataset.command) === command) {
                            row.setAttribute("role", "menuitemcheckbox");
                            row.setAttribute("aria-checked", String(checked));
                        }
        };
        return bar;
    }

    // The main window that takes the keyboard's menu keys: the active one.
    function activeMainWindow() {
        let found = null;
        for (const part of parts.values())
            if (part.menuBar && !part.frame.hidden &&
                (!found || part.frame.classList.contains("lv-active")))
                found = part;
        return found;
    }

    const modalOpen = () => document.querySelector(".lv-modal:not([hidden])") !== null;

    document.addEventListener("keydown", e => {
        if (modalOpen() || !takingInput)
            return;
        const main = activeMainWindow();
        if (!main)
            return;
        const plain = !e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey;
        if (e.key === "F10" && plain && !main.menuBar.contains(document.activeElement)) {
            e.preventDefault();
            main.frame.lvMenuBar();
        } else if (e.altKey && !e.ctrlKey && e.key.length === 1 && main.frame.lvMnemonic(e.key.toLowerCase())) {
            e.preventDefault();
        } else if ((e.ctrlKey || e.metaKey) && !e.altKey && e.key.toLowerCase() === "p" && main.printCommand) {
            // Ctrl+P prints as the menu's print does, not the page.
            e.preventDefault();
            post(ev.menu, main.handle, main.printCommand);
        }
    });

    // --- Windows ---------------------------------------------------------------------------

    // Brings a window to the front; the windows it owns stay above it.
    function activate(part) {
        part.frame.style.zIndex = String(++zOrder);
        for (const p of parts.values())
            if (p.owner === part.handle && p.kind === "window")
                p.frame.style.zIndex = String(++zOrder);
        for (const p of parts.values())
            if (p.frame.classList)
                p.frame.classList.toggle("lv-active", p === part);
    }

    function mouseHandlers(h, canvas) {
        function at(e) {
            const r = canvas.getBoundingClientRect();
            return [Math.floor(e.clientX - r.left), Math.floor(e.clientY - r.top)];
        }
        // The message with the key state (mk_LButton, mk_Shift, mk_Control).
        const message = (m, e) => m | (((e.buttons & 1) | (e.shiftKey ? 4 : 0) | (e.ctrlKey ? 8 : 0)) << 16);
        canvas.addEventListener("pointerdown", e => {
            if (e.button !== 0)
                return;
            canvas.lvPointerType = e.pointerType;
            canvas.setPointerCapture(e.pointerId);
            e.preventDefault();
            post(ev.mouse, h, message(wm.lButtonDown, e), ...at(e));
        });
        canvas.addEventListener("pointermove", e => post(ev.mouse, h, message(wm.mouseMove, e), ...at(e)));
        const up = e => {
            if (e.button !== 0)
                return;
            post(ev.mouse, h, message(wm.lButtonUp, e), ...at(e));
        };
        canvas.addEventListener("pointerup", up);
        canvas.addEventListener("pointercancel", e => post(ev.mouse, h, message(wm.lButtonUp, e), ...at(e)));
        canvas.addEventListener("contextmenu", e => e.preventDefault());
    }

    // Calls `changed` whenever the device pixel ratio changes (zoom, another screen).
    function watchPixelRatio(changed) {
        const query = matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
        query.addEventListener("change", () => {
            changed();
            watchPixelRatio(changed);
        }, {once: true});
    }

    function makeWindow(h, kind, parent, title, menuJson, fixed) {
        const owner = parts.get(parent);
        const frame = el("div", "lv-window", kind === 2 && owner ? owner.client : desktop());
        frame.hidden = true;
        frame.dataset.handle = h;
        const part = {kind: kind === 2 ? "child" : "window", frame, fixed, handle: h,
                      owner: kind === 1 ? parent : 0};
        if (kind !== 2) {
            frame.classList.add(fixed ? "lv-fixed" : "lv-sizable");
            frame.setAttribute("role", "dialog");
            frame.setAttribute("aria-label", title);
            const caption = el("div", "lv-caption", frame);
            el("span", "lv-title", caption).textContent = title;
            closeBox(caption).addEventListener("click", () => post(ev.close, h));
            part.caption = caption;
            // A click into a window makes it the active one and gives it the
            // keyboard, unless a control of it takes the focus itself.
            frame.tabIndex = -1;
            frame.addEventListener("pointerdown", () => activate(part), true);
            frame.addEventListener("pointerdown", e => {
                if (!e.target.closest("button, [tabindex='0'], .lv-menubar"))
                    frame.focus({preventScroll: true});
            });
            dragBy(caption, frame);
            const menu = JSON.parse(menuJson);
            if (menu)
                part.menuBar = buildMenuBar(h, frame, menu);
            frame.addEventListener("keydown", e => {
                if (e.key === "Enter" && !(e.target instanceof HTMLButtonElement) &&
                    !(frame.lvMenuOpen && frame.lvMenuOpen())) {
                    e.preventDefault();
                    post(ev.enter, h);
                }
            });
        }
        const client = el("div", "lv-client", frame);
        const canvas = el("canvas", "lv-canvas", client);
        canvas.width = 0;
        canvas.height = 0;
        mouseHandlers(h, canvas);
        part.client = client;
        part.canvas = canvas;
        part.ctx = canvas.getContext("2d");
        client.tabIndex = -1;
        // A client area that is not laid out (while the page prints, say)
        // has no size to tell the program.
        const resized = () => { if (client.getClientRects().length > 0) post(ev.resized, h); };
        new ResizeObserver(resized).observe(client);
        watchPixelRatio(resized);
        parts.set(h, part);
    }

    // A caption's close box: named for screen readers, reached by the
    // mouse and not by Tab, and a click does not take the focus.
    function closeBox(caption) {
        const box = el("button", "lv-close", caption);
        box.type = "button";
        box.tabIndex = -1;
        box.title = "Schließen";
        box.setAttribute("aria-label", "Schließen");
        box.textContent = "×";
        box.addEventListener("mousedown", e => e.preventDefault());
        return box;
    }

    // Dragging a window by its caption.
    function dragBy(handle, frame) {
        handle.addEventListener("pointerdown", e => {
            if (e.button !== 0 || e.target.closest("button"))
                return;
            const x0 = e.clientX - frame.offsetLeft, y0 = e.clientY - frame.offsetTop;
            handle.setPointerCapture(e.pointerId);
            const move = m => {
                frame.style.left = Math.max(0, m.clientX - x0) + "px";
                frame.style.top = Math.max(0, m.clientY - y0) + "px";
            };
            const stop = () => {
                handle.removeEventListener("pointermove", move);
                handle.removeEventListener("pointerup", stop);
            };
            handle.addEventListener("pointermove", move);
            handle.addEventListener("pointerup", stop);
        });
    }

    function makeScrollBar(h, parent, horizontal) {
        const owner = parts.get(parent);
        const bar = el("div", "lv-scrollbar", owner.client);
        bar.hidden = true;
        bar.tabIndex = 0;
        bar.setAttribute("role", "scrollbar");
        bar.setAttribute("aria-orientation", horizontal ? "horizontal" : "vertical");
        const less = el("div", "lv-arrow lv-less", bar);
        const track = el("div", "lv-track", bar);
        const thumb = el("div", "lv-thumb", track);
        const more = el("div", "lv-arrow lv-more", bar);
        const part = {kind: "scrollbar", frame: bar, lo: 0, hi: 100, pos: 0, thumb, track};
        parts.set(h, part);
        let repeat = null;
        function stop() {
            if (repeat === null)
                return;
            clearTimeout(repeat);
            repeat = null;
            post(ev.scroll, h, 8, part.pos);
        }
        // An action now, and again while held: after 400 ms, then every 50 ms.
        function hold(e, code) {
            e.preventDefault();
            bar.focus();
            e.target.setPointerCapture(e.pointerId);
            post(ev.scroll, h, code, part.pos);
            const again = delay => { repeat = setTimeout(() => { post(ev.scroll, h, code, part.pos); again(50); }, delay); };
            again(400);
        }
        less.addEventListener("pointerdown", e => hold(e, 0));
        more.addEventListener("pointerdown", e => hold(e, 1));
        track.addEventListener("pointerdown", e => {
            if (e.target !== track)
                return;
            const r = thumb.getBoundingClientRect();
            hold(e, e.clientX < r.left ? 2 : 3);
        });
        for (const target of [less, more, track]) {
            target.addEventListener("pointerup", stop);
            target.addEventListener("pointercancel", stop);
        }
        thumb.addEventListener("pointerdown", e => {
            e.preventDefault();
            e.stopPropagation();
            bar.focus();
            thumb.setPointerCapture(e.pointerId);
            const start = e.clientX, startLeft = thumb.offsetLeft;
            let value = part.pos;
            const move = m => {
                const room = track.clientWidth - thumb.offsetWidth;
                const left = Math.min(Math.max(startLeft + m.clientX - start, 0), room);
                value = room > 0 ? Math.round(part.lo + (part.hi - part.lo) * left / room) : part.lo;
                post(ev.scroll, h, 5, value);
            };
            const up = () => {
                thumb.removeEventListener("pointermove", move);
                thumb.removeEventListener("pointerup", up);
                post(ev.scroll, h, 4, value);
                post(ev.scroll, h, 8, value);
            };
            thumb.addEventListener("pointermove", move);
            thumb.addEventListener("pointerup", up);
        });
        const keys = {ArrowLeft: 0, ArrowUp: 0, ArrowRight: 1, ArrowDown: 1, PageUp: 2,
                      PageDown: 3, Home: 6, End: 7};
        bar.addEventListener("keydown", e => {
            if (!(e.key in keys))
                return;
            e.preventDefault();
            post(ev.scroll, h, keys[e.key], part.pos);
        });
        bar.addEventListener("keyup", e => { if (e.key in keys) post(ev.scroll, h, 8, part.pos); });
    }

    function scrollModel(h, lo, hi, pos) {
        const part = parts.get(h);
        if (!part)
            return;
        Object.assign(part, {lo, hi, pos});
        const room = 100 * (pos - lo) / Math.max(hi - lo, 1);
        part.thumb.style.left = `calc((100% - var(--lv-thumb)) * ${room / 100})`;
        part.frame.setAttribute("aria-valuemin", lo);
        part.frame.setAttribute("aria-valuemax", hi);
        part.frame.setAttribute("aria-valuenow", pos);
    }

    // What a screen reader is told of a part: a scroll bar is a slider with
    // the name and the description as its value's text; a window's canvas
    // is an image with the name and the description.
    function accessibleText(h, name, description) {
        const part = parts.get(h);
        if (!part)
            return;
        if (part.kind === "scrollbar") {
            part.frame.setAttribute("role", "slider");
            part.frame.setAttribute("aria-label", name);
            part.frame.setAttribute("aria-valuetext", description);
            return;
        }
        if (!part.canvas)
            return;
        const canvas = part.canvas;
        if (!part.description) {
            part.description = el("div", null, part.client);
            part.description.id = `lv-description-${h}`;
            part.description.hidden = true;
            canvas.setAttribute("role", "img");
            canvas.setAttribute("aria-describedby", part.description.id);
        }
        canvas.setAttribute("aria-label", name);
        part.description.textContent = description;
    }

    // Menu item `command` of window `h` is a check box with that state.
    function checkMenuItem(h, command, checked) {
        const part = parts.get(h);
        if (part && part.frame.lvMenuChecks)
            part.frame.lvMenuChecks([[command, checked]]);
    }

    // --- The read-out beside the pointer -----------------------------------------------

    // While the left button (or a finger) is held on a plot: an element over
    // the page next to the pointer, above a finger so that the finger does
    // not hide it, kept inside the page; nothing is drawn on the canvas. A
    // polite live region tells a screen reader the same text.
    const note = {box: null, live: null};
    const noteOffset = 12, fingerRoom = 40;
    function pointerNote(h, x, y, lines) {
        const part = parts.get(h);
        if (!part || !part.canvas)
            return;
        if (!note.box) {
            note.box = el("div", "lv-pointer-note", document.body);
            note.box.setAttribute("aria-hidden", "true");
            note.live = el("div", "lv-pointer-live", document.body);
            note.live.setAttribute("role", "status");
            note.live.setAttribute("aria-live", "polite");
        }
        note.box.replaceChildren(...lines.map(line => {
            const row = document.createElement("div");
            row.textContent = line.text;
            row.style.color = line.colour;
            return row;
        }));
        const text = lines.map(line => line.text).join("; ");
        if (note.live.textContent !== text)
            note.live.textContent = text;
        note.box.hidden = false;
        const r = part.canvas.getBoundingClientRect();
        const px = r.left + x, py = r.top + y;
        const w = note.box.offsetWidth, ht = note.box.offsetHeight;
        const vw = document.documentElement.clientWidth, vh = document.documentElement.clientHeight;
        let left, top;
        if (part.canvas.lvPointerType === "touch") {
            left = px - w / 2;
            top = py - fingerRoom - ht;
            if (top < 0)
                top = py + fingerRoom;
        } else {
            left = px + noteOffset;
            top = py + noteOffset;
            if (left + w > vw)
                left = px - noteOffset - w;
            if (top + ht > vh)
                top = py - noteOffset - ht;
        }
        note.box.style.left = `${Math.max(0, Math.min(left, vw - w))}px`;
        note.box.style.top = `${Math.max(0, Math.min(top, vh - ht))}px`;
    }

    function hidePointerNote(h) {
        if (note.box && parts.has(h))
            note.box.hidden = true;
    }

    // Ctrl+P runs `command` of window `h`; the browser's own print shows
    // its canvas.
    function printCommand(h, command) {
        const part = parts.get(h);
        if (part)
            part.printCommand = command;
    }

    function makeButton(h, parent, text, isDefault) {
        const owner = parts.get(parent);
        const button = el("button", "lv-button", owner.client);
        button.type = "button";
        button.hidden = true;
        if (isDefault)
            button.classList.add("lv-default");
        mnemonicLabel(button, text);
        button.addEventListener("click", () => post(ev.button, h));
        parts.set(h, {kind: "button", frame: button});
    }

    // --- Dialogs -----------------------------------------------------------------------------

    function makeDialog(h, owner, title, json, fontPx) {
        const layout = JSON.parse(json);
        const modal = el("div", "lv-modal", document.body);
        modal.hidden = true;
        const box = modalBox(modal, "dialog", title);
        const caption = el("div", "lv-caption", box);
        el("span", "lv-title", caption).textContent = title;
        closeBox(caption).addEventListener("click", () => post(ev.dialogKey, h, dialogKeys.Escape));
        dragBy(caption, box);
        const body = el("div", "lv-dialog-body", box);
        body.style.width = layout.width + "px";
        body.style.height = layout.height + "px";
        body.style.fontSize = fontPx + "px";
        const controls = [];
        layout.controls.forEach((c, index) => {
            let control;
            if (c.kind === "group") {
                // Seen only: screen readers hear its title as the name of
                // the radio group inside it.
                control = el("fieldset", "lv-group", body);
                control.setAttribute("aria-hidden", "true");
                const legend = el("legend", null, control);
                legend.textContent = c.text;
                legend.id = `lv-legend-${h}-${index}`;
            } else if (c.kind === "radio") {
                control = el("label", "lv-radio", body);
                control.setAttribute("role", "radio");
                control.setAttribute("aria-checked", "false");
                const input = el("input", null, control);
                input.type = "radio";
                input.tabIndex = -1;
                input.setAttribute("aria-hidden", "true");
                el("span", null, control).textContent = c.text;
                control.tabIndex = 0;
                control.addEventListener("click", e => {
                    e.preventDefault();
                    control.focus();
                    post(ev.dialogClick, h, index);
                });
                control.addEventListener("keydown", e => {
                    if (e.key === " ") {
                        e.preventDefault();
                        post(ev.dialogClick, h, index);
                    }
                });
                control.lvInput = input;
            } else {
                control = el("button", "lv-button", body);
                control.type = "button";
                if (c.kind === "default")
                    control.classList.add("lv-default");
                control.textContent = c.text;
                control.addEventListener("click", () => post(ev.dialogClick, h, index));
            }
            control.dataset.id = c.id;
            Object.assign(control.style, {left: c.x + "px", top: c.y + "px",
                                          width: c.w + "px", height: c.h + "px"});
            controls.push(control);
        });
        groupRadios(body, layout.controls, controls, title, h);
        box.addEventListener("keydown", e => {
            let key = e.key;
            if (key === "Tab" && e.shiftKey)
                key = "BackTab";
            if (!(key in dialogKeys))
                return;
            if (key === "Enter" && document.activeElement instanceof HTMLButtonElement &&
                controls.includes(document.activeElement))
                return; // the focused push button clicks itself
            e.preventDefault();
            e.stopPropagation();
            post(ev.dialogKey, h, dialogKeys[key]);
        });
        parts.set(h, {kind: "dialog", frame: modal, box, controls, owner, focusIndex: -1});
    }

    // The box of a modal dialog or message box on its overlay: it keeps the
    // keyboard while it is open (a click beside its controls does not take
    // the focus away; the page behind it is inert, see updateInert).
    function modalBox(modal, role, title) {
        const box = el("div", "lv-dialog", modal);
        box.setAttribute("role", role);
        box.setAttribute("aria-modal", "true");
        box.setAttribute("aria-label", title);
        box.tabIndex = -1;
        modal.addEventListener("mousedown", e => {
            if (!e.target.closest("button, .lv-radio"))
                e.preventDefault();
        });
        return box;
    }

    // Each radio button goes into a radio group named by the title of the
    // group box around it, or by the dialog's title when none is; the
    // group's element lies at the body's origin, so nothing moves.
    function groupRadios(body, layout, controls, title, h) {
        const groups = new Map();
        layout.forEach((c, index) => {
            if (c.kind !== "radio")
                return;
            const box = layout.findIndex(g => g.kind === "group" && c.x >= g.x && c.y >= g.y &&
                                              c.x + c.w <= g.x + g.w && c.y + c.h <= g.y + g.h);
            if (!groups.has(box)) {
                const group = el("div", "lv-radiogroup", body);
                group.setAttribute("role", "radiogroup");
                if (box >= 0)
                    group.setAttribute("aria-labelledby", `lv-legend-${h}-${box}`);
                else
                    group.setAttribute("aria-label", title);
                groups.set(box, group);
            }
            groups.get(box).appendChild(controls[index]);
        });
    }

    // The windows and boxes behind the topmost modal dialog are inert: no
    // click, no Tab, no screen reader reaches them.
    function updateInert() {
        const modals = [...document.body.children].filter(c => c.classList.contains("lv-modal") &&
                                                                !c.hidden);
        const top = modals[modals.length - 1] || null;
        for (const child of document.body.children)
            if (child.tagName !== "SCRIPT" && child.id !== "status")
                child.inert = !takingInput || (top !== null && child !== top);
        return top;
    }

    // Takes the person's input or not (see takingInput); the focus comes
    // back to where it was.
    let focusBeforeAddress = null;
    function takeInput(on) {
        if (on === takingInput)
            return;
        if (!on)
            focusBeforeAddress = document.activeElement;
        takingInput = on;
        const top = updateInert();
        if (on && !top)
            restoreFocus(focusBeforeAddress);
    }

    // Gives the focus back to `element` after a modal ended, or to the
    // active window when that is gone.
    function restoreFocus(element) {
        if (element && element.isConnected && element !== document.body &&
            !element.closest("[inert], [hidden]")) {
            element.focus({preventScroll: true});
            return;
        }
        const main = activeMainWindow();
        if (main)
            main.frame.focus({preventScroll: true});
    }

    // The control the program gives the focus; a dialog not yet shown
    // takes it when it appears.
    function focusControl(h, index) {
        const part = parts.get(h);
        if (!part || !part.controls || !part.controls[index])
            return;
        part.focusIndex = index;
        if (!part.frame.hidden)
            part.controls[index].focus();
    }

    function focusedControl(h) {
        const part = parts.get(h);
        return part && part.controls ? part.controls.indexOf(document.activeElement) : -1;
    }

    function showChecked(h, index, checked) {
        const part = parts.get(h);
        const control = part && part.controls && part.controls[index];
        if (control && control.lvInput) {
            control.lvInput.checked = checked;
            control.setAttribute("aria-checked", String(checked));
        }
    }

    // --- Common operations ---------------------------------------------------------------

    function show(h, cmd) {
        const part = parts.get(h);
        if (!part)
            return;
        part.frame.hidden = cmd === 0;
        // A window of its own comes to the front; an owned one stays above
        // its owner without taking the active state from it.
        if (cmd !== 0 && part.kind === "window") {
            if (part.owner)
                part.frame.style.zIndex = String(++zOrder);
            else
                activate(part);
        }
        if (part.kind === "dialog")
            showDialog(part, cmd !== 0);
    }

    // A dialog appears centred over its owner, inside the page's width as
    // far as it fits, with the focus on the control the program chose; when
    // it goes, the focus returns where it was.
    function showDialog(part, shown) {
        if (shown === part.open)
            return;
        part.open = shown;
        if (!shown) {
            updateInert();
            restoreFocus(part.returnFocus);
            part.returnFocus = null;
            return;
        }
        part.returnFocus = document.activeElement;
        updateInert();
        const owner = parts.get(part.owner);
        const at = owner ? owner.frame.getBoundingClientRect() : {left: 0, top: 0, width: 640};
        const room = document.documentElement.clientWidth;
        const left = Math.min(at.left + (at.width - part.box.offsetWidth) / 2,
                              room - part.box.offsetWidth);
        part.box.style.left = Math.max(0, left) + "px";
        part.box.style.top = Math.max(0, at.top + 40) + "px";
        const control = part.controls[part.focusIndex];
        (control || part.box).focus({preventScroll: true});
    }

    function isVisible(h) {
        const part = parts.get(h);
        return !!part && !part.frame.hidden && (!part.frame.parentElement ||
                                                part.frame.parentElement.offsetParent !== null ||
                                                part.frame.parentElement === document.body ||
                                                part.frame.parentElement === desktop());
    }

    // Outer rectangle: page pixels relative to the desktop for a window of
    // its own, parent client pixels for a control.
    function outerRect(h) {
        const part = parts.get(h);
        if (!part)
            return [0, 0, 0, 0];
        const f = part.frame;
        const x = f.offsetLeft, y = f.offsetTop;
        return [x, y, x + f.offsetWidth, y + f.offsetHeight];
    }

    // The frame around a window's client area: caption, menu bar and borders.
    function frameExtra(part) {
        const f = part.frame;
        if (part.kind !== "window")
            return {w: 0, h: 0};
        if (part.fixed)
            return {w: 2 * classicBorder, h: classicCaption + classicBorder};
        const borders = f.offsetWidth - f.clientWidth;
        return {w: borders, h: borders + part.caption.offsetHeight +
                               (part.menuBar ? part.menuBar.offsetHeight : 0)};
    }

    // The width the page has for windows: the desktop's visible width.
    const room = () => desktop().clientWidth;

    // A window's outer size, also while it is hidden.
    function outerSize(f) {
        const wasHidden = f.hidden;
        f.hidden = false;
        const size = [f.offsetWidth, f.offsetHeight];
        f.hidden = wasHidden;
        return size;
    }

    // Where a window of its own goes. A main window is never wider than the
    // page (a phone, a small browser window): it gets the page's width, so
    // its plot is drawn for that width. An owned window stands where the
    // program puts it, unless its owner had to be narrowed: then it goes
    // below the owner at its right edge, so that it covers neither the plot
    // nor the menu bar; either way it lies within the page's width.
    function arrange(part) {
        const f = part.frame;
        if (!part.owner) {
            // Narrowed to the page, or back to the program's width once
            // the page is wide enough again.
            if (part.asked && !part.fixed && (part.narrowed || part.asked[0] > room())) {
                const [w, ht] = part.asked;
                part.narrowed = w > room();
                sizeWindow(part, part.narrowed ? Math.max(room(), 100) : w, ht);
            }
            for (const p of parts.values())
                if (p.owner === part.handle && p.at)
                    arrange(p);
            return;
        }
        if (!part.at)
            return;
        let [x, y] = part.at;
        const owner = parts.get(part.owner);
        const [w] = outerSize(f);
        if (owner && (owner.narrowed || outerSize(owner.frame)[0] > room())) {
            const [ow, oh] = outerSize(owner.frame);
            x = owner.frame.offsetLeft + ow - w;
            y = owner.frame.offsetTop + oh + 4;
        }
        f.style.left = Math.max(0, Math.min(x, room() - w)) + "px";
        f.style.top = Math.max(0, y) + "px";
    }

    // The page's width changed; not while it is laid out for printing.
    addEventListener("resize", () => {
        if (desktop().getClientRects().length === 0)
            return;
        for (const part of parts.values())
            if (part.kind === "window" && !part.owner)
                arrange(part);
    });

    // The client area's size from the outer one; a fixed window keeps its
    // classic client area and its frame grows with the caption.
    function sizeWindow(part, w, ht) {
        const f = part.frame;
        const wasHidden = f.hidden;
        f.hidden = false;
        const extra = frameExtra(part);
        f.hidden = wasHidden;
        part.client.style.width = Math.max(w - extra.w, 0) + "px";
        part.client.style.height = Math.max(ht - extra.h, 0) + "px";
    }

    function place(h, move, size, x, y, w, ht) {
        const part = parts.get(h);
        if (!part)
            return;
        const f = part.frame;
        if (part.kind !== "window") {
            if (move) {
                f.style.left = x + "px";
                f.style.top = y + "px";
            }
            if (size) {
                f.style.width = w + "px";
                f.style.height = ht + "px";
            }
            return;
        }
        if (move) {
            part.at = [x, y];
            if (!part.owner) {
                f.style.left = x + "px";
                f.style.top = y + "px";
            }
        }
        if (size) {
            part.asked = [w, ht];
            part.narrowed = false;
            sizeWindow(part, w, ht);
        }
        arrange(part);
    }

    // Sets a window's client area to w x h CSS pixels.
    function setClientSize(h, w, ht) {
        const part = parts.get(h);
        if (part && part.client) {
            // The size the address asks for stands as it is.
            part.asked = null;
            part.narrowed = false;
            part.client.style.width = w + "px";
            part.client.style.height = ht + "px";
            for (const p of parts.values())
                if (p.owner === h && p.at)
                    arrange(p);
        }
    }

    function clientSize(h) {
        const part = parts.get(h);
        if (!part || !part.client)
            return [0, 0];
        const wasHidden = part.frame.hidden;
        part.frame.hidden = false;
        const size = [part.client.clientWidth, part.client.clientHeight];
        part.frame.hidden = wasHidden;
        return size;
    }

    function raise(h) {
        const part = parts.get(h);
        if (part && part.kind === "window")
            activate(part);
    }

    function destroy(h) {
        const part = parts.get(h);
        if (!part)
            return;
        part.frame.remove();
        parts.delete(h);
        if (part.kind === "dialog" && part.open) {
            updateInert();
            restoreFocus(part.returnFocus);
        }
    }

    // Shows w x ht opaque pixels (words 0xFFBBGGRR: bytes R, G, B, A, row
    // after row from `pixels` in the heap) at (x, y) of the window's canvas;
    // the canvas has the framebuffer's size in device pixels and is shown at
    // the client area's size in CSS pixels. A canvas that has to change its
    // size loses its pixels: then only a block of the whole framebuffer is
    // shown, and false asks for it.
    function blit(h, heap, pixels, fbWidth, fbHeight, x, y, w, ht) {
        const part = parts.get(h);
        if (!part || !part.canvas)
            return true;
        const canvas = part.canvas;
        if (canvas.width !== fbWidth || canvas.height !== fbHeight) {
            canvas.width = fbWidth;
            canvas.height = fbHeight;
            if (x !== 0 || y !== 0 || w !== fbWidth || ht !== fbHeight)
                return false;
        }
        const bytes = new Uint8ClampedArray(heap.buffer, heap.byteOffset + pixels, w * ht * 4);
        part.ctx.putImageData(new ImageData(bytes, w, ht), x, y);
        return true;
    }

    function focusedWindow() {
        const active = document.activeElement;
        const holder = active && active.closest ? active.closest("[data-handle]") : null;
        if (holder)
            return Number(holder.dataset.handle);
        let top = null;
        for (const [h, part] of parts)
            if (part.kind === "window" && part.frame.classList.contains("lv-active"))
                top = h;
        return top || 0;
    }

    let messageBoxes = 0;

    // A modal message box with an "OK" button; its text is the box's
    // description for screen readers.
    function messageBox(text, caption, warning) {
        const modal = el("div", "lv-modal lv-messagebox", document.body);
        const box = modalBox(modal, "alertdialog", caption);
        el("div", "lv-caption", box).textContent = caption;
        const body = el("div", "lv-message-body", box);
        if (warning)
            body.classList.add("lv-warning");
        body.textContent = text;
        body.id = "lv-message-" + ++messageBoxes;
        box.setAttribute("aria-describedby", body.id);
        const ok = el("button", "lv-button lv-default", box);
        ok.type = "button";
        ok.textContent = "OK";
        const returnFocus = document.activeElement;
        const done = () => {
            modal.remove();
            updateInert();
            restoreFocus(returnFocus);
            post(ev.boxClosed, 0);
        };
        ok.addEventListener("click", done);
        box.addEventListener("keydown", e => {
            if (e.key === "Escape" || (e.key === "Enter" && e.target !== ok)) {
                e.preventDefault();
                done();
            } else if (e.key === "Tab") {
                e.preventDefault(); // the only control keeps the focus
            }
        });
        updateInert();
        ok.focus();
    }

    function pageMessage(text, error) {
        const status = document.getElementById("status");
        status.textContent = text;
        status.classList.toggle("lv-error", error);
        status.hidden = text === "";
    }

    // --- Printing ----------------------------------------------------------------------------

    // The printout is the canvas #printout, alone on the printed page (the
    // print style sheet fits it onto the page with its aspect kept); it is
    // filled before the browser lays the page out for printing and emptied
    // after, so the screen's page stays as it was.
    let ownPrint = false;

    function printout() { return document.getElementById("printout"); }

    function fillPrintout(width, height, draw) {
        const canvas = printout();
        canvas.width = width;
        canvas.height = height;
        draw(canvas.getContext("2d"));
    }

    // One printed page from the program: the image of the printout, then
    // the browser's dialog.
    function printPage(heap, pixels, w, ht, title) {
        fillPrintout(w, ht, ctx => {
            const image = ctx.createImageData(w, ht);
            image.data.set(heap.subarray(pixels, pixels + w * ht * 4));
            for (let i = 3; i < image.data.length; i += 4)
                image.data[i] = 255;
            ctx.putImageData(image, 0, 0);
        });
        const previous = document.title;
        document.title = title;
        ownPrint = true;
        try {
            window.print();
        } finally {
            ownPrint = false;
            document.title = previous;
        }
    }

    // The browser's own print (its menu) prints the plot as it is on the
    // screen: the canvas of the window that prints.
    addEventListener("beforeprint", () => {
        if (ownPrint)
            return;
        const main = [...parts.values()].find(p => p.printCommand && p.canvas) ||
                     activeMainWindow();
        const canvas = main && main.canvas;
        if (canvas && canvas.width > 0)
            fillPrintout(canvas.width, canvas.height, ctx => ctx.drawImage(canvas, 0, 0));
    });
    addEventListener("afterprint", () => {
        if (!ownPrint)
            fillPrintout(0, 0, () => {});
    });

    return {
        post, makeWindow, makeScrollBar, scrollModel, accessibleText, checkMenuItem, printCommand,
        pointerNote, hidePointerNote,
        makeButton, makeDialog, focusControl, focusedControl, showChecked, show, isVisible, outerRect, place, setClientSize,
        clientSize, raise, destroy, blit, focusedWindow, messageBox, pageMessage, printPage, takeInput,
        devicePixelRatio: () => window.devicePixelRatio || 1,
        hasEvent: () => queue.length > 0,
        nextEvent: () => {
            if (queue.length)
                return Promise.resolve(queue.shift());
            const idle = idleWaiters.splice(0);
            idle.forEach(resolve => resolve());
            return new Promise(resolve => { waiting = resolve; });
        },
        // Resolves once the program waits for input with every event handled
        // and every paint on the canvas.
        // The program has ended: nothing waits for input any more.
        ended: () => {
            programEnded = true;
            idleWaiters.splice(0).forEach(resolve => resolve());
        },
        whenIdle: () => (programEnded || (waiting && !queue.length)) ? Promise.resolve()
                                                   : new Promise(resolve => idleWaiters.push(resolve)),
    };
})();
