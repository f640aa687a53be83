// The page as a keyboard, a phone, a screen reader and a printer meet it:
// where the focus goes when a dialog opens and closes, Tab inside a modal
// dialog, F10 and Escape; the windows, menus and touch targets on a phone
// and a tablet; the names, roles and states in the browser's accessibility
// tree; printing with Ctrl+P and the browser's print, after which the page
// is laid out as before. browser_test.mjs runs it with its helpers.

// What the focus is on, in words: the dialog control's text, a menu
// title, the slider, or the element's class.
const focusedThing = page => page.evaluate(() => {
    const e = document.activeElement;
    if (!e || e === document.body)
        return "body";
    if (e.closest(".lv-dialog"))
        return "Dialog: " + (e.classList.contains("lv-dialog") ? "Box" : e.textContent.trim());
    if (e.classList.contains("lv-menutitle"))
        return "Menü: " + e.querySelector(".lv-label").textContent;
    if (e.classList.contains("lv-menuitem"))
        return "Menüpunkt: " + e.textContent;
    if (e.classList.contains("lv-scrollbar"))
        return "Bildlaufleiste";
    return e.className || e.tagName;
});

const dialogOpen = page => page.evaluate(() => document.querySelector(".lv-modal:not([hidden])") !== null);

async function centreOf(page, handle) {
    const box = await handle.boundingBox();
    return [box.x + box.width / 2, box.y + box.height / 2];
}

// The element with `selector` whose text is `text`.
async function find(page, selector, text) {
    const handle = await page.evaluateHandle((selector, text) =>
        [...document.querySelectorAll(selector)].find(e => e.textContent.trim() === text.trim()) || null,
        selector, text);
    const element = handle.asElement();
    if (!element)
        throw new Error(`${selector} „${text}“ fehlt`);
    return element;
}

async function press(page, key, idle) {
    await page.keyboard.press(key);
    await idle(page);
}

async function altKey(page, letter, idle) {
    await page.keyboard.down("Alt");
    await page.keyboard.press(letter);
    await page.keyboard.up("Alt");
    await idle(page);
}

// --- Keyboard ------------------------------------------------------------------------------

async function keyboard({browser, open, idle, check, reference, differingPixels}) {
    const page = await browser.newPage();
    await page.setViewport({width: 1200, height: 900});
    await open(page, "?size=640x400");

    // The first Tab stop is the temperature window's scroll bar, not a close box.
    await press(page, "Tab", idle);
    const first = await focusedThing(page);
    check(first === "Bildlaufleiste", `Tastatur: der erste Tabulatorhalt ist die Bildlaufleiste (${first})`);

    // Each dialog, by mouse and by keyboard: the focus on its first control
    // ("Ok") at once, so Enter and Escape work; afterwards the focus is back.
    const dialogs = [
        {name: "Wertebereiche", menu: "Einstellungen", letter: "e", downs: 0},
        {name: "Linienstärke einstellen", menu: "Einstellungen", letter: "e", downs: 1},
    ];
    for (const dialog of dialogs)
        for (const way of ["Maus", "Tastatur"])
            for (const closer of ["Enter", "Escape"]) {
                if (way === "Maus") {
                    await (await find(page, ".lv-menutitle > .lv-label", dialog.menu)).click();
                    await (await find(page, ".lv-menuitem", dialog.name)).click();
                } else {
                    await altKey(page, dialog.letter, idle);
                    for (let i = 0; i < dialog.downs; ++i)
                        await page.keyboard.press("ArrowDown");
                    await press(page, "Enter", idle);
                }
                await idle(page);
                const focus = await focusedThing(page);
                await press(page, closer, idle);
                const after = await focusedThing(page);
                check(focus === "Dialog: Ok" && !await dialogOpen(page) && after === "Bildlaufleiste",
                      `Tastatur: „${dialog.name}“ (${way}) hat den Fokus auf „${focus}“, ${closer} schließt, ` +
                      `danach Fokus auf ${after}`);
            }

    // Tab and Shift+Tab stay inside the modal dialog; the page behind is inert.
    await altKey(page, "e", idle);
    await press(page, "Enter", idle);
    const seen = new Set();
    let outside = 0;
    for (const key of [..."x".repeat(8)].map(() => "Tab").concat([..."x".repeat(8)].map(() => "Shift+Tab"))) {
        if (key === "Shift+Tab") {
            await page.keyboard.down("Shift");
            await page.keyboard.press("Tab");
            await page.keyboard.up("Shift");
        } else {
            await page.keyboard.press("Tab");
        }
        await idle(page);
        const focus = await focusedThing(page);
        seen.add(focus);
        if (!focus.startsWith("Dialog: "))
            ++outside;
    }
    const inert = await page.evaluate(() => document.getElementById("desktop").inert);
    check(outside === 0 && seen.size >= 3 && inert,
          `Tastatur: Tab bleibt im Dialog (${[...seen].join(", ")}), das Fenster dahinter ist inert: ${inert}`);
    // A click beside the dialog's controls does not take its focus either.
    await page.mouse.click(5, 890);
    await idle(page);
    const afterClick = await focusedThing(page);
    await press(page, "Escape", idle);
    check(afterClick.startsWith("Dialog: ") && !await dialogOpen(page),
          `Tastatur: ein Klick neben den Dialog lässt den Fokus im Dialog (${afterClick}), Escape schließt`);

    // F10 reaches the menu bar; arrows go along it and open a menu; Escape
    // goes back to where the focus was, menu open or not.
    await open(page, "?size=640x400");
    await press(page, "Tab", idle);
    await press(page, "F10", idle);
    const f10 = await focusedThing(page);
    await press(page, "ArrowRight", idle);
    const right = await focusedThing(page);
    await press(page, "Escape", idle);
    const back = await focusedThing(page);
    check(f10 === "Menü: Datei" && right === "Menü: Einstellungen" && back === "Bildlaufleiste",
          `Tastatur: F10 → ${f10}, → ${right}, Escape → ${back}`);
    await press(page, "F10", idle);
    await press(page, "ArrowDown", idle);
    const item = await focusedThing(page);
    await press(page, "Escape", idle);
    const closed = await page.evaluate(() => document.querySelectorAll(".lv-menu:not([hidden])").length);
    const back2 = await focusedThing(page);
    check(item === "Menüpunkt: Neu" && closed === 0 && back2 === "Bildlaufleiste",
          `Tastatur: F10, ↓ → ${item}; Escape schließt das Menü (${closed} offen), Fokus auf ${back2}`);
    // A command chosen by F10 is carried out and the focus returns.
    await press(page, "F10", idle);
    await press(page, "ArrowLeft", idle);
    await press(page, "Enter", idle);
    await press(page, "ArrowDown", idle);
    await press(page, "Enter", idle);
    const differing = await differingPixels(page, reference([640, 400], ["menu=302"]));
    check(differing === 0 && await focusedThing(page) === "Bildlaufleiste",
          `Tastatur: F10, ←, Enter, ↓, Enter wählt „Wiensches Verschiebungsges.“ (${differing} Bildpunkte verschieden)`);

    // Enter in the main window (its caption clicked) does not end the program.
    await (await find(page, ".lv-window .lv-title", "Lumvexsches Strahlungsgesetz")).click();
    await press(page, "Enter", idle);
    const windows = await page.evaluate(() => document.querySelectorAll(".lv-window").length);
    check(windows === 2, `Tastatur: Enter im Hauptfenster beendet das Programm nicht (${windows} Fenster)`);
    await page.close();
}

// --- Phones and tablets --------------------------------------------------------------------

// A finger's tap at a page point. Firefox takes it as WebDriver BiDi's
// pointer actions of a touch pointer (puppeteer's touchscreen sends it
// properties that Firefox refuses).
async function tapAt(page, browserName, [x, y]) {
    if (browserName === "chromium")
        return page.touchscreen.tap(x, y);
    await page.mainFrame().browsingContext.performActions([
        {type: "pointer", id: "finger", parameters: {pointerType: "touch"},
         actions: [{type: "pointerMove", x: Math.round(x), y: Math.round(y)}, {type: "pointerDown", button: 0},
                   {type: "pointerUp", button: 0}]}]);
}

// The targets whose 24 x 24 pixels around their centre (as far as the
// viewport reaches) a finger hits, and those it does not.
const missedTargets = (page, selectors) => page.evaluate(selectors => {
    const missed = [];
    // Those shown, with their centre in the viewport (a dialog wider than a
    // phone is scrolled to the others).
    const targets = [...document.querySelectorAll(selectors)].filter(e => {
        const r = e.getBoundingClientRect();
        const cx = r.left + r.width / 2, cy = r.top + r.height / 2;
        return e.getClientRects().length > 0 && cx >= 0 && cx < innerWidth && cy >= 0 && cy < innerHeight;
    });
    for (const target of targets) {
        const r = target.getBoundingClientRect();
        const cx = r.left + r.width / 2, cy = r.top + r.height / 2;
        // The square's edges a little inside, as a browser hit-tests a
        // point rounded to the pixel, and inside the target's own window
        // and the viewport (whose last pixel hits nothing in Chromium).
        const w = (target.closest(".lv-window, .lv-dialog") || document.documentElement).getBoundingClientRect();
        const xs = [Math.max(cx - 11, w.left + 1, 1), cx, Math.min(cx + 11, w.right - 1, innerWidth - 1)];
        const ys = [Math.max(cy - 11, w.top + 1, 1), cy, Math.min(cy + 11, w.bottom - 1, innerHeight - 1)];
        for (const x of xs)
            for (const y of ys) {
                const hit = document.elementFromPoint(x, y);
                if (!hit || !(hit === target || target.contains(hit)))
                    missed.push(`${target.className} „${target.textContent.trim()}“ bei ${x.toFixed(1)},${y.toFixed(1)}: ` +
                                (hit ? hit.className || hit.tagName : "nichts"));
            }
    }
    return [targets.length, missed];
}, selectors);

// Every item of every menu, opened by a tap on its title, lies inside the
// viewport and on top, so a tap reaches it.
async function menusOnTop(page, tap, idle) {
    const problems = [];
    let items = 0;
    for (const title of ["Datei", "Einstellungen", "Optionen"]) {
        await tap(await find(page, ".lv-menutitle > .lv-label", title));
        problems.push(...await page.evaluate(() => {
            const out = [];
            for (const row of document.querySelectorAll(".lv-menu:not([hidden]) .lv-menuitem")) {
                const r = row.getBoundingClientRect();
                if (r.left < 0 || r.right > innerWidth || r.top < 0 || r.bottom > innerHeight)
                    out.push(`„${row.textContent}“ außerhalb`);
                const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
                if (!hit || !row.contains(hit))
                    out.push(`„${row.textContent}“ verdeckt von ${hit && hit.className}`);
            }
            return out;
        }));
        items += await page.evaluate(() => document.querySelectorAll(".lv-menu:not([hidden]) .lv-menuitem").length);
        await tap(await find(page, ".lv-menutitle > .lv-label", title));
    }
    await idle(page);
    return [items, problems];
}

async function smallScreens({browser, browserName, open, idle, check, reference, differingPixels}) {
    const tablet = {name: "Tablet 768x1024", viewport: {width: 768, height: 1024, deviceScaleFactor: 2}};
    const phone = {name: "Telefon 390x844", viewport: {width: 390, height: 844, deviceScaleFactor: 3}};
    for (const device of [phone, tablet]) {
        const page = await browser.newPage();
        await page.setViewport({...device.viewport, isMobile: browserName === "chromium", hasTouch: true});
        await open(page, "");
        const tap = async handle => {
            await tapAt(page, browserName, await centreOf(page, handle));
            await idle(page);
        };
        const {width, height} = device.viewport;
        const windows = await page.evaluate(() => [...document.querySelectorAll(".lv-window")].map(w => {
            const r = w.getBoundingClientRect();
            return {title: w.querySelector(".lv-title").textContent.trim(), left: r.left, top: r.top,
                    right: r.right, bottom: r.bottom};
        }));
        const off = windows.filter(w => w.left < 0 || w.top < 0 || w.right > width || w.bottom > height);
        check(windows.length === 2 && off.length === 0,
              `${device.name}: beide Fenster ganz auf dem Bildschirm (` +
              windows.map(w => `${w.title} ${w.left},${w.top}–${w.right},${w.bottom}`).join("; ") + ")");
        // The temperature window covers neither the plot nor the menu bar.
        const covered = await page.evaluate(() => {
            const [main, temp] = [...document.querySelectorAll(".lv-window")].map(w => w.getBoundingClientRect());
            return temp.top < main.bottom && temp.left < main.right;
        });
        if (device === phone)
            check(!covered, `${device.name}: das Temperaturfenster steht unter dem Diagramm`);

        // The plot at the page's width, as lumvex-render draws that size.
        const size = await page.$eval(".lv-window .lv-client", c => [c.clientWidth, c.clientHeight]);
        await tap(await find(page, ".lv-window .lv-button", "Zeichnen"));
        let differing = await differingPixels(page, reference(size, ["temp=3000"], device.viewport.deviceScaleFactor));
        check(differing === 0 && (device !== phone || size[0] === width - 2),
              `${device.name}: Diagramm ${size.join("x")}, „Zeichnen“ angetippt: ${differing} Bildpunkte verschieden`);

        const [targets, missed] = await missedTargets(page,
            ".lv-close, .lv-window .lv-button, .lv-arrow, .lv-thumb, .lv-menutitle");
        check(targets >= 9 && missed.length === 0,
              `${device.name}: ${targets} Bedienelemente mit mindestens 24 x 24 Bildpunkten für den Finger` +
              (missed.length ? ": " + missed.slice(0, 4).join("; ") : ""));
        const [items, problems] = await menusOnTop(page, tap, idle);
        check(items === 10 && problems.length === 0,
              `${device.name}: ${items} Menüpunkte ganz sichtbar und obenauf` +
              (problems.length ? ": " + problems.join("; ") : ""));
        await tap(await find(page, ".lv-menutitle > .lv-label", "Optionen"));
        const [, missedItems] = await missedTargets(page, ".lv-menu:not([hidden]) .lv-menuitem");
        await tap(await find(page, ".lv-menuitem", "Wiensches Verschiebungsges."));
        differing = await differingPixels(page, reference(size, ["temp=3000", "menu=302"],
                                                          device.viewport.deviceScaleFactor));
        check(differing === 0 && missedItems.length === 0,
              `${device.name}: Menüpunkt angetippt (${differing} Bildpunkte verschieden), Menüpunkte 24 Bildpunkte hoch`);

        // The range dialog is reached whole (scrolled where it is wider than
        // the phone); its controls take a tap.
        await tap(await find(page, ".lv-menutitle > .lv-label", "Einstellungen"));
        await tap(await find(page, ".lv-menuitem", "Wertebereiche"));
        const [dialogTargets, dialogMissed] = await missedTargets(page, ".lv-dialog .lv-button, .lv-dialog .lv-radio");
        check(dialogTargets >= (device === phone ? 4 : 12) && dialogMissed.length === 0,
              `${device.name}: ${dialogTargets} sichtbare Bedienelemente des Dialogs mit 24 x 24 Bildpunkten` +
              (dialogMissed.length ? ": " + dialogMissed.slice(0, 4).join("; ") : ""));
        const radio = await find(page, ".lv-dialog .lv-radio", "     0..12000 nm");
        await radio.scrollIntoView();
        await tap(radio);
        const ok = await find(page, ".lv-dialog .lv-button", "Ok");
        await ok.scrollIntoView();
        await tap(ok);
        differing = await differingPixels(page, reference(size, ["temp=3000", "menu=302", "ranges=108"],
                                                          device.viewport.deviceScaleFactor));
        check(!await dialogOpen(page) && differing === 0,
              `${device.name}: „Wertebereiche“ mit dem Finger: 0..12000 nm, Ok (${differing} Bildpunkte verschieden)`);
        if (device === phone) {
            // Turned to landscape the main window gets its own width back and
            // the temperature window its place; turned back, both as before.
            const places = () => page.evaluate(() => [...document.querySelectorAll(".lv-window")].map(w =>
                [w.offsetLeft, w.offsetTop, w.offsetWidth].join(",")).join(" "));
            const turn = async viewport => {
                await page.setViewport({...viewport, isMobile: browserName === "chromium", hasTouch: true});
                await page.waitForFunction(w => innerWidth === w, {}, viewport.width);
                await page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => setTimeout(resolve, 0))));
                await idle(page);
                return places();
            };
            const portrait = await places();
            const landscape = await turn({...device.viewport, width: height, height: width});
            const again = await turn(device.viewport);
            check(portrait === "0,0,390 220,484,170" && /^0,0,640 4\d\d,23,170$/.test(landscape) && again === portrait,
                  `${device.name}: gedreht ${landscape}, zurück ${again} (vorher ${portrait})`);
        }
        await page.close();
    }

    // A main window of 400 pixels on a wide page: the open menus lie above
    // the temperature window.
    const page = await browser.newPage();
    await page.setViewport({width: 1200, height: 900});
    await open(page, "?size=400x300");
    const [items, problems] = await menusOnTop(page, async handle => {
        await handle.click();
        await idle(page);
    }, idle);
    check(items === 10 && problems.length === 0,
          `Hauptfenster 400 Bildpunkte breit: ${items} Menüpunkte obenauf` + (problems.length ? ": " + problems.join("; ") : ""));
    await page.close();
}

// --- Screen readers ------------------------------------------------------------------------

// The accessibility tree's nodes as a flat list, each with its ancestors' roles.
function flatten(node, ancestors = [], out = []) {
    if (!node)
        return out;
    out.push({...node, ancestors});
    for (const child of node.children || [])
        flatten(child, [...ancestors, node], out);
    return out;
}

async function screenReaders({browser, open, idle, check}) {
    const page = await browser.newPage();
    await page.setViewport({width: 1200, height: 900});
    await open(page, "?size=640x400&temp=3000&temp=5000");
    const tree = async () => flatten(await page.accessibility.snapshot({interestingOnly: true}));
    const nodes = await tree();
    const one = (role, name) => nodes.find(n => n.role === role && n.name === name);

    const plot = one("image", "Diagramm");
    check(!!plot && plot.description.startsWith("Spektrale Strahldichte über der Wellenlänge.") &&
              plot.description.includes("2 Kurven für 3000 K und 5000 K."),
          `Bildschirmleser: Bild „Diagramm“, Beschreibung „${plot && plot.description}“`);
    // Chromium's tree reports the slider's value but not its value text
    // (empty even for a plain aria-valuetext): that is read from the page.
    const slider = one("slider", "Temperatur");
    const valueText = await page.$eval(".lv-scrollbar", bar => bar.getAttribute("aria-valuetext"));
    check(!!slider && slider.value === 5000 && valueText === "5000 K",
          `Bildschirmleser: Schieberegler „Temperatur“, Wert ${slider && slider.value}, Werttext „${valueText}“`);
    const closers = nodes.filter(n => n.role === "button" && n.name === "Schließen").length;
    check(closers === 2, `Bildschirmleser: ${closers} Schaltflächen „Schließen“`);
    const titles = nodes.filter(n => n.role === "menuitem" && ["Datei", "Einstellungen", "Optionen"].includes(n.name));
    check(titles.length === 3 && titles.every(t => t.haspopup === "menu" && !t.expanded),
          `Bildschirmleser: Menütitel ${titles.map(t => `„${t.name}“ (haspopup ${t.haspopup}, expanded ${!!t.expanded})`).join(", ")}`);
    check(!!one("button", "Zeichnen"), "Bildschirmleser: Schaltfläche „Zeichnen“");

    // Open "Optionen": expanded, and the two toggles are check boxes with their state.
    await (await find(page, ".lv-menutitle > .lv-label", "Optionen")).click();
    await idle(page);
    let open1 = await tree();
    const toggles = names => names.map(name => open1.find(n => n.role === "menuitemcheckbox" && n.name === name));
    let [wien, band] = toggles(["Wiensches Verschiebungsges.", "sichtbares Spektrum"]);
    const expanded = open1.find(n => n.role === "menuitem" && n.name === "Optionen")?.expanded;
    check(expanded === true && wien?.checked === false && band?.checked === false &&
              !!open1.find(n => n.role === "menuitem" && n.name === "Frequenz oder Wellenlänge"),
          `Bildschirmleser: „Optionen“ offen (expanded ${expanded}), Kontrollkästchen „${wien?.name}“ ${wien?.checked}, ` +
          `„${band?.name}“ ${band?.checked}`);
    await (await find(page, ".lv-menuitem", "Wiensches Verschiebungsges.")).click();
    await idle(page);
    await (await find(page, ".lv-menutitle > .lv-label", "Optionen")).click();
    await idle(page);
    open1 = await tree();
    [wien, band] = toggles(["Wiensches Verschiebungsges.", "sichtbares Spektrum"]);
    await page.keyboard.press("Escape");
    await idle(page);
    const described = (await tree()).find(n => n.role === "image" && n.name === "Diagramm");
    check(wien?.checked === true && band?.checked === false &&
              described?.description.endsWith("Wiensches Verschiebungsgesetz eingeblendet."),
          `Bildschirmleser: nach „Wiensches Verschiebungsges.“ angekreuzt ${wien?.checked}, Beschreibung „…` +
          `${described?.description.slice(-45)}“`);

    // The range dialog: its radio buttons in groups named by their titles;
    // behind it, nothing is in the tree.
    await (await find(page, ".lv-menutitle > .lv-label", "Einstellungen")).click();
    await (await find(page, ".lv-menuitem", "Wertebereiche")).click();
    await idle(page);
    // The whole tree: a radio group is not among the "interesting" nodes.
    const inDialog = flatten(await page.accessibility.snapshot({interestingOnly: false}));
    const containers = ["generic", "none", "group", "LabelText", "StaticText"];
    const groupOf = n => n.ancestors.filter(a => !containers.includes(a.role)).at(-1);
    const radios = inDialog.filter(n => n.role === "radio");
    const groups = new Map();
    for (const radio of radios) {
        const group = groupOf(radio);
        const key = group ? `${group.role} „${group.name}“` : "keine Gruppe";
        groups.set(key, [...(groups.get(key) || []), radio.name.trim() + (radio.checked ? " (x)" : "")]);
    }
    const wanted = ["x-Achse (Wellenlänge)", "x-Achse (Frequenz)",
                    "y-Achse in 10 W/(m*m*nm*sr) bzw. 10^-10 W/(m*m*Hz*sr)"].map(name => `radiogroup „${name}“`);
    const checkedOnes = [...groups.values()].map(names => names.filter(n => n.endsWith("(x)")).length);
    check(radios.length === 10 && groups.size === 3 && wanted.every(name => groups.has(name)) &&
              checkedOnes.every(n => n === 1),
          `Bildschirmleser: Optionsfelder in ihren Gruppen: ` +
          [...groups].map(([group, names]) => `${group}: ${names.join(", ")}`).join(" | "));
    const behind = inDialog.filter(n => ["slider", "image"].includes(n.role) || n.name === "Zeichnen").length;
    const dialogNode = inDialog.find(n => n.role === "dialog" && n.modal);
    check(behind === 0 && dialogNode?.name === "Maßstäbe einstellen",
          `Bildschirmleser: modaler Dialog „${dialogNode?.name}“, dahinter ist nichts erreichbar (${behind})`);
    await page.keyboard.press("Escape");
    await idle(page);
    await page.close();
}

// --- Printing ------------------------------------------------------------------------------

// Where the windows and their controls lie, and the temperature window's client size.
const layout = page => page.evaluate(() => JSON.stringify(
    [...document.querySelectorAll(".lv-window, .lv-client, .lv-scrollbar, .lv-window .lv-button")].map(e => {
        const r = e.getBoundingClientRect();
        return [e.className, r.left, r.top, r.width, r.height];
    })));

// The pages of a PDF (its page objects).
const countPages = pdf => (pdf.toString("latin1").match(/\/Type\s*\/Page[^s]/g) || []).length;

async function printing({browser, browserName, open, idle, check, reference, differingPixels, pdfPages = countPages}) {
    const page = await browser.newPage();
    await page.setViewport({width: 1200, height: 900});
    // The browser's print dialog stands still in a headless browser: the
    // page's print only records what it would print.
    await page.evaluateOnNewDocument(() => {
        window.print = () => {
            const c = document.getElementById("printout");
            window.printed = (window.printed || []).concat([[c.width, c.height]]);
        };
    });
    await open(page, "?size=640x400&temp=3000");
    await page.keyboard.down("Control");
    await page.keyboard.press("p");
    await page.keyboard.up("Control");
    await idle(page);
    const printed = await page.evaluate(() => window.printed || []);
    const [w, h] = printed[0] || [0, 0];
    check(printed.length === 1 && w > 640 && Math.abs(w / h - 640 / 400) < 0.01,
          `Drucken mit Strg+P: eine Seite wie „Drucken...“ (${printed.map(p => p.join("x")).join(", ")})`);

    // A new curve, then the browser's own print: the current plot on one page.
    await (await find(page, ".lv-window .lv-button", "Zeichnen")).click();
    await idle(page);
    const before = await layout(page);
    await page.evaluate(() => {
        addEventListener("beforeprint", () => {
            const out = document.getElementById("printout"), shown = document.querySelector(".lv-window .lv-canvas");
            const a = out.getContext("2d").getImageData(0, 0, out.width || 1, out.height || 1).data;
            const b = shown.getContext("2d").getImageData(0, 0, shown.width, shown.height).data;
            window.printoutSame = out.width === shown.width && out.height === shown.height && a.every((v, i) => v === b[i]);
        }, {once: true});
    });
    const pdf = Buffer.from(await page.pdf({format: "A4"}));
    const same = await page.evaluate(() => window.printoutSame);
    const pages = pdfPages(pdf);
    check(pages === 1 && same === true && /\/Subtype\s*\/Image/.test(pdf.toString("latin1")),
          `Drucken über den Browser: ${pages} Seite(n) mit dem Bild des Diagramms, wie es zu sehen ist (${same})`);

    // The page is laid out as before and still draws exactly; Chromium
    // also lays it out for print media and back.
    if (browserName === "chromium") {
        await page.emulateMediaType("print");
        await page.emulateMediaType("screen");
    }
    await idle(page);
    const after = await layout(page);
    const differing = await differingPixels(page, reference([640, 400], ["temp=3000", "temp=3000"]));
    await (await find(page, ".lv-window .lv-button", "Zeichnen")).click();
    await idle(page);
    const differing2 = await differingPixels(page, reference([640, 400], ["temp=3000", "temp=3000", "temp=3000"]));
    check(after === before && differing === 0 && differing2 === 0,
          `Drucken: danach dieselbe Anordnung der Fenster (${after === before ? "gleich" : after}), ` +
          `${differing} und ${differing2} Bildpunkte verschieden`);
    await page.close();
}

export async function checkPageUi(env) {
    await keyboard(env);
    await smallScreens(env);
    if (env.browserName === "chromium")
        await screenReaders(env); // the tree of puppeteer's accessibility snapshot is Chromium's
    await printing(env);
}
