// The browser build in a headless browser (Chromium or Firefox ESR, driven
// over WebDriver BiDi): each scenario drives the page's
// real controls (menus by mouse and keyboard, the scroll bar, "Zeichnen",
// both dialogs, the cross-hair by mouse and by touch) or opens the page with
// actions in its address, then compares the main window's canvas with
// lumvex-render's PNG of the same actions and size, pixel for pixel, at
// device pixel ratios 1 and 2. Printing, "Beenden" and faulty addresses are
// checked on the page itself.
//
// node browser_test.mjs SITE_DIR LUMVEX_RENDER chromium|firefox
import {execFileSync} from "node:child_process";
import {cpSync, mkdtempSync, readFileSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {join, resolve} from "node:path";
import {pathToFileURL} from "node:url";
import {inflateSync} from "node:zlib";
import puppeteer from "puppeteer-core";
import {checkPageUi} from "./page_ui.mjs";
import {fileIn, onPath, serveFiles} from "./site_server.mjs";

const [site, render, browserName] = process.argv.slice(2);
if (!site || !render || !["chromium", "firefox"].includes(browserName)) {
    console.error("Aufruf: node browser_test.mjs SITE_DIR LUMVEX_RENDER chromium|firefox");
    process.exit(2);
}

// --- The page, served from the site folder on 127.0.0.1 ---------------------------------

// Under /ohne-wasm/ the same site, but without its lumvex.wasm (a server
// that lost the program).
const {server, origin} = await serveFiles(path => {
    if (path.startsWith("/ohne-wasm/")) {
        path = path.slice("/ohne-wasm".length);
        if (path === "/lumvex.wasm")
            return null;
    }
    return fileIn(site, path);
});
const base = `${origin}/`;

// The first of `names` found on PATH.
function browserOnPath(names) {
    const file = onPath(names);
    if (file === null)
        throw new Error(`${names[0]} nicht gefunden (PATH)`);
    return file;
}

// Debian's browsers with their default settings; nothing is downloaded.
function launch(name) {
    if (name === "firefox")
        return puppeteer.launch({browser: "firefox", executablePath: browserOnPath(["firefox-esr", "firefox"]),
                                 headless: true});
    const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync"];
    if (process.getuid?.() === 0)
        args.push("--no-sandbox"); // Chromium refuses to start as root otherwise
    return puppeteer.launch({executablePath: browserOnPath(["chromium", "chromium-browser"]), headless: true, args});
}
const browser = await launch(browserName);
const work = mkdtempSync(join(tmpdir(), "lumvex-web-"));

// --- Reference pictures ----------------------------------------------------------------

// lumvex-render's picture of the client area `size` (logical pixels) at
// device scale `scale`.
function reference(size, actions, scale = 1) {
    const png = join(work, "reference.png");
    execFileSync(render, ["--size", `${size[0]}x${size[1]}`, "--scale", String(scale), "--png", png,
                          ...actions],
                 {stdio: ["ignore", "ignore", "pipe"]});
    return readFileSync(png).toString("base64");
}

// The number of pixels in which the main window's canvas differs from the PNG.
async function differingPixels(page, pngBase64) {
    return page.evaluate(async png => {
        const canvas = document.querySelector(".lv-window .lv-canvas");
        const image = new Image();
        image.src = "data:image/png;base64," + png;
        await image.decode();
        if (image.width !== canvas.width || image.height !== canvas.height)
            return `Größe ${canvas.width}x${canvas.height} statt ${image.width}x${image.height}`;
        const shown = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        const scratch = document.createElement("canvas");
        scratch.width = image.width;
        scratch.height = image.height;
        const ctx = scratch.getContext("2d");
        ctx.drawImage(image, 0, 0);
        const wanted = ctx.getImageData(0, 0, image.width, image.height).data;
        let differing = 0;
        for (let i = 0; i < wanted.length; i += 4)
            if (wanted[i] !== shown[i] || wanted[i + 1] !== shown[i + 1] || wanted[i + 2] !== shown[i + 2])
                ++differing;
        return differing;
    }, pngBase64);
}

// The pages of a PDF: its page objects, also those that Firefox puts into
// compressed object streams.
function pdfPages(pdf) {
    let text = pdf.toString("latin1");
    for (const match of text.matchAll(/stream\r?\n/g)) {
        const start = match.index + match[0].length;
        const end = text.indexOf("endstream", start);
        try {
            text += inflateSync(pdf.subarray(start, end)).toString("latin1");
        } catch {}
    }
    return (text.match(/\/Type\s*\/Page[^s]/g) || []).length;
}

// --- Driving the page as a person does ---------------------------------------------------

// Opens the page with `query` from `at` (the server, or a folder's file:
// address) and waits until it has drawn and handled every event.
async function open(page, query, at = base) {
    const started = Date.now();
    await page.goto(at + "index.html" + query);
    await page.waitForFunction(() => typeof LumvexPage !== "undefined" &&
                               document.querySelector(".lv-window .lv-canvas")?.width > 0);
    const firstPaint = Date.now() - started;
    await idle(page);
    return firstPaint;
}

const idle = page => page.evaluate(() => LumvexPage.whenIdle());

// What the page has instead of a control it lacks: the texts of the
// elements `selector` finds.
async function missing(page, selector, text) {
    const present = await page.evaluate(selector =>
        [...document.querySelectorAll(selector)].map(e => `„${e.textContent.trim()}“`), selector);
    return new Error(`Kein sichtbares Element ${selector}${text ? ` mit dem Text „${text}“` : ""} ` +
                     `(vorhanden: ${present.length ? present.join(", ") : "keins"})`);
}

// The box of the visible element `selector` whose text is `text` (the
// first, without a text); a control that is not there or not shown fails
// naming what was looked for.
async function boxOf(page, selector, text) {
    const handle = await page.evaluateHandle((selector, text) =>
        [...document.querySelectorAll(selector)].find(e => !text || e.textContent.trim() === text.trim()),
        selector, text);
    const element = handle.asElement();
    const box = element && await element.boundingBox();
    if (!box)
        throw await missing(page, selector, text);
    return box;
}

async function centre(page, selector, text) {
    const box = await boxOf(page, selector, text);
    return [box.x + box.width / 2, box.y + box.height / 2];
}

async function click(page, selector, text) {
    const [x, y] = await centre(page, selector, text);
    await page.mouse.click(x, y);
    await idle(page);
}

// A menu command by mouse: the menu's title, then the item.
async function menuByMouse(page, title, item) {
    await click(page, ".lv-menutitle > .lv-label", title);
    await click(page, ".lv-menuitem", item);
}

// A menu command by keyboard: Alt and the title's letter, arrows to the item, Enter.
async function pressMenuKeys(page, letter, downs) {
    await page.keyboard.down("Alt");
    await page.keyboard.press(letter);
    await page.keyboard.up("Alt");
    for (let i = 0; i < downs; ++i)
        await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
}

// The same, and the program done with what it caused.
async function menuByKeyboard(page, letter, downs) {
    await pressMenuKeys(page, letter, downs);
    await idle(page);
}

// The scroll bar from 3000 K to `kelvin` (a multiple of 10) by clicks on
// the track (500 K) and the arrows (10 K), then "Zeichnen".
async function drawTemperature(page, kelvin, current = 3000) {
    let value = current;
    while (Math.abs(kelvin - value) >= 500) {
        const t = await boxOf(page, ".lv-scrollbar .lv-thumb");
        const r = await boxOf(page, ".lv-scrollbar .lv-track");
        const x = kelvin > value ? (t.x + t.width + r.x + r.width) / 2 : (r.x + t.x) / 2;
        await page.mouse.click(x, r.y + r.height / 2);
        await idle(page);
        value += kelvin > value ? 500 : -500;
    }
    while (value !== kelvin) {
        await click(page, kelvin > value ? ".lv-scrollbar .lv-more" : ".lv-scrollbar .lv-less");
        value += kelvin > value ? 10 : -10;
    }
    await click(page, ".lv-window .lv-button", "Zeichnen");
    return value;
}

// The range dialog: its radio buttons by their labels, then Ok or Abbruch.
async function ranges(page, labels, closer = "Ok") {
    await menuByMouse(page, "Einstellungen", "Wertebereiche");
    for (const label of labels)
        await click(page, ".lv-dialog .lv-radio", label);
    await click(page, ".lv-dialog .lv-button", closer);
}

// The line width dialog by keyboard: Tab to the radio buttons, the arrows
// within their group, Space chooses, Enter is Ok.
async function widthByKeyboard(page, width) {
    await menuByKeyboard(page, "e", 1);
    const focusedRadio = () => page.evaluate(() =>
        [...document.querySelectorAll(".lv-dialog .lv-radio")].indexOf(document.activeElement));
    for (let i = 0; i < 6 && await focusedRadio() < 0; ++i) {
        await page.keyboard.press("Tab");
        await idle(page);
    }
    let at = await focusedRadio();
    for (; at + 1 < width; ++at)
        await page.keyboard.press("ArrowDown");
    for (; at + 1 > width; --at)
        await page.keyboard.press("ArrowUp");
    await idle(page);
    await page.keyboard.press(" ");
    await idle(page);
    await page.keyboard.press("Enter");
    await idle(page);
}

// The page point of the canvas pixel (x, y), a quarter pixel in, so that
// a browser that rounds the point (Firefox) and one that keeps its
// fraction (Chromium) both hit that pixel.
async function canvasPoint(page, x, y) {
    const box = await boxOf(page, ".lv-window .lv-canvas");
    return [box.x + x + 0.25, box.y + y + 0.25];
}

// A finger on the page: down at a point, moved, lifted; the page handles
// each step before the next. Firefox takes the touch as WebDriver BiDi's
// pointer actions, which puppeteer's touchscreen sends it with properties
// it refuses.
function fingerOn(page) {
    if (browserName === "chromium")
        return {
            down: async ([x, y]) => { await page.touchscreen.touchStart(x, y); await idle(page); },
            move: async ([x, y]) => { await page.touchscreen.touchMove(x, y); await idle(page); },
            up: async () => { await page.touchscreen.touchEnd(); await idle(page); },
        };
    const act = async actions => {
        await page.mainFrame().browsingContext.performActions([
            {type: "pointer", id: "finger", parameters: {pointerType: "touch"}, actions}]);
        await idle(page);
    };
    const at = ([x, y]) => ({type: "pointerMove", x: Math.round(x), y: Math.round(y)});
    return {
        down: point => act([at(point), {type: "pointerDown", button: 0}]),
        move: point => act([at(point)]),
        up: () => act([{type: "pointerUp", button: 0}]),
    };
}

// The read-out beside the pointer as the page shows it: shown, its box in
// page pixels, its lines, and the live region's text and politeness.
function pointerNote(page) {
    return page.evaluate(() => {
        const box = document.querySelector(".lv-pointer-note");
        const live = document.querySelector(".lv-pointer-live");
        if (!box)
            return {shown: false};
        const r = box.getBoundingClientRect();
        return {shown: !box.hidden && r.width > 0, left: r.left, top: r.top, right: r.right,
                bottom: r.bottom, lines: [...box.children].map(c => c.textContent),
                colours: [...box.children].map(c => getComputedStyle(c).color),
                live: live ? live.textContent : "", polite: live ? live.getAttribute("aria-live") : ""};
    });
}

// The read-out while the plot is held at client point (x, y): beside the
// mouse pointer or above the finger, with the first line starting `first`,
// a line per curve, and the same text in the polite live region.
async function checkPointerNote(page, x, y, how, first, name) {
    const [px, py] = await canvasPoint(page, x, y);
    const n = await pointerNote(page);
    check(n.shown && n.lines.length === 3 && n.lines[0].startsWith(first) &&
          n.lines[1].startsWith("Strahldichte = ") && n.lines[2].startsWith("3000 K: "),
          `${name}: Ablesung ${JSON.stringify(n.lines)}`);
    check(n.polite === "polite" && n.live === n.lines.join("; "),
          `${name}: Ablesung in der aria-live-Region („${n.live}“)`);
    check(n.colours[2] !== n.colours[0], `${name}: die Kurvenzeile in der Farbe der Kurve (${n.colours[2]})`);
    const placed = how === "touch"
        ? n.bottom <= py - 30 && Math.abs((n.left + n.right) / 2 - px) <= 2
        : Math.abs(n.left - (Math.floor(px) + 12)) <= 1 && Math.abs(n.top - (Math.floor(py) + 12)) <= 1;
    check(placed, `${name}: Ablesung ${how === "touch" ? "über dem Finger" : "12 Punkte neben dem Zeiger"} ` +
                  `(${Math.round(n.left)},${Math.round(n.top)}–${Math.round(n.right)},${Math.round(n.bottom)} ` +
                  `bei ${Math.round(px)},${Math.round(py)})`);
    if (process.env.LUMVEX_SHOTS)
        await page.screenshot({path: join(process.env.LUMVEX_SHOTS, `readout-browser-${how}-${first[0] === "ν" ? "frequency" : "wavelength"}.png`)});
}

async function checkNoteGone(page, name) {
    const n = await pointerNote(page);
    check(!n.shown, `${name}: Ablesung nach dem Loslassen verschwunden`);
}

// --- Scenarios -----------------------------------------------------------------------------

const kWavelength2 = "     0.. 2000 nm", kWavelength12 = "     0..12000 nm";
const kFrequency400 = "   0..400 E14  Hz";
const kRadiance15000 = "  0..15000";

let held = 0; // where the held scroll bar arrow stopped

const scenarios = [
    {name: "Start", size: [640, 480], render: [], run: async () => {}},
    {name: "Zeichnen mit Bildlaufleiste", size: [640, 480], render: ["temp=3000", "temp=5500", "temp=1230"],
     run: async page => {
         await click(page, ".lv-window .lv-button", "Zeichnen");
         const v = await drawTemperature(page, 5500);
         await drawTemperature(page, 1230, v);
     }},
    {name: "Bildlaufleiste wiederholt, solange gedrückt", size: [640, 480], render: () => ["temp=" + held],
     run: async page => {
         const [x, y] = await centre(page, ".lv-scrollbar .lv-more");
         await page.mouse.move(x, y);
         await page.mouse.down();
         await new Promise(resolve => setTimeout(resolve, 1000));
         await page.mouse.up();
         await idle(page);
         held = Number(await page.$eval(".lv-scrollbar", bar => bar.getAttribute("aria-valuenow")));
         check(held >= 3000 + 5 * 10, `Bildlaufleiste: gehalten von 3000 bis ${held} K`);
         await click(page, ".lv-window .lv-button", "Zeichnen");
     }},
    {name: "Enter drückt „Zeichnen“", size: [640, 480], render: ["temp=3000"],
     run: async page => {
         await click(page, ".lv-window .lv-caption .lv-title", "Temperatur");
         await page.keyboard.press("Enter");
         await idle(page);
     }},
    {name: "Wien und sichtbares Spektrum (Maus)", size: [700, 520],
     render: ["temp=3000", "menu=302", "menu=304"],
     run: async page => {
         await click(page, ".lv-window .lv-button", "Zeichnen");
         await menuByMouse(page, "Optionen", "Wiensches Verschiebungsges.");
         await menuByMouse(page, "Optionen", "sichtbares Spektrum");
     }},
    {name: "Frequenz (Tastatur)", size: [640, 480], render: ["temp=3000", "menu=301", "menu=302"],
     run: async page => {
         await click(page, ".lv-window .lv-button", "Zeichnen");
         await menuByKeyboard(page, "o", 0);
         await menuByKeyboard(page, "o", 1);
     }},
    {name: "Wertebereiche Ok", size: [640, 480],
     render: ["temp=3000", "ranges=108,113,119", "menu=301"],
     run: async page => {
         await click(page, ".lv-window .lv-button", "Zeichnen");
         await ranges(page, [kWavelength12, kFrequency400, kRadiance15000]);
         await menuByMouse(page, "Optionen", "Frequenz oder Wellenlänge");
     }},
    {name: "Wertebereiche Abbruch", size: [640, 480], render: ["temp=3000", "ranges-cancel=106"],
     run: async page => {
         await click(page, ".lv-window .lv-button", "Zeichnen");
         await ranges(page, [kWavelength2], "Abbruch");
     }},
    {name: "Linienstärke (Tastatur)", size: [640, 480], render: ["temp=3000", "width=3"],
     run: async page => {
         await click(page, ".lv-window .lv-button", "Zeichnen");
         await widthByKeyboard(page, 3);
     }},
    {name: "Neu und Temperaturfenster", size: [600, 450],
     render: ["temp=3000", "menu=302", "menu=101", "menu=201", "menu=201", "temp=3000"],
     run: async page => {
         await click(page, ".lv-window .lv-button", "Zeichnen");
         await menuByMouse(page, "Optionen", "Wiensches Verschiebungsges.");
         await menuByMouse(page, "Datei", "Neu");
         await menuByMouse(page, "Einstellungen", "Fenster für Temperatur");
         await menuByMouse(page, "Einstellungen", "Fenster für Temperatur");
         await click(page, ".lv-window .lv-button", "Zeichnen");
     }},
    {name: "Fadenkreuz mit der Maus", size: [640, 480], render: ["temp=3000", "press=300,200", "move=250,150"],
     run: async page => {
         await click(page, ".lv-window .lv-button", "Zeichnen");
         await page.mouse.move(...await canvasPoint(page, 300, 200));
         await page.mouse.down();
         await page.mouse.move(...await canvasPoint(page, 250, 150));
         await idle(page);
         await checkPointerNote(page, 250, 150, "mouse", "λ = ", "Fadenkreuz mit der Maus");
     },
     after: async page => {
         await page.mouse.up();
         await idle(page);
         await checkNoteGone(page, "Fadenkreuz mit der Maus");
     }},
    {name: "Fadenkreuz über der Frequenz", size: [640, 480],
     render: ["temp=3000", "menu=301", "press=300,200", "move=250,150"],
     run: async page => {
         await click(page, ".lv-window .lv-button", "Zeichnen");
         await menuByMouse(page, "Optionen", "Frequenz oder Wellenlänge");
         await page.mouse.move(...await canvasPoint(page, 300, 200));
         await page.mouse.down();
         await page.mouse.move(...await canvasPoint(page, 250, 150));
         await idle(page);
         await checkPointerNote(page, 250, 150, "mouse", "ν = ", "Fadenkreuz über der Frequenz");
     },
     after: async page => {
         await page.mouse.up();
         await idle(page);
     }},
    {name: "Fadenkreuz mit dem Finger", size: [640, 480],
     render: ["temp=3000", "press=320,240", "move=200,100", "release"],
     run: async page => {
         await click(page, ".lv-window .lv-button", "Zeichnen");
         const finger = fingerOn(page);
         await finger.down(await canvasPoint(page, 320, 240));
         await finger.move(await canvasPoint(page, 200, 100));
         await checkPointerNote(page, 200, 100, "touch", "λ = ", "Fadenkreuz mit dem Finger");
         await finger.up();
         await checkNoteGone(page, "Fadenkreuz mit dem Finger");
     }},
    {name: "Hauptfenster vergrößert", size: [640, 480], render: () => ["temp=3000"], resized: true,
     run: async page => {
         await click(page, ".lv-window .lv-button", "Zeichnen");
         const box = await boxOf(page, ".lv-window .lv-client");
         await page.mouse.move(box.x + box.width - 3, box.y + box.height - 3);
         await page.mouse.down();
         await page.mouse.move(box.x + box.width + 97, box.y + box.height + 57, {steps: 5});
         await page.mouse.up();
         await idle(page);
     }},
    {name: "Adresse mit Aktionen", size: [800, 600], address: true,
     render: ["temp=3000", "temp=5000", "menu=302", "ranges=108", "width=1", "menu=304"]},
    {name: "Adresse mit Namen", size: [640, 480], address: true,
     render: ["temp=3000", "menu=wien", "ranges=w12000,y150", "menu=frequenz", "menu=spektrum"]},
    {name: "Adresse mit Fadenkreuz", size: [500, 400], address: true, dprs: [1, 2, 3],
     render: ["temp=4000", "press=200,150", "move=210,160"]},
    // Every dialog of an address ends, however many there are.
    {name: "Adresse mit vielen Dialogen", size: [640, 480], address: true, dprs: [1, 2, 3],
     render: ["width=1", "width=2", "width=3", "temp=5000", "ranges=108", "ranges-cancel=106",
              "ranges=113,116", "width=2", "menu=301", "temp=2500", "ranges=111,119", "width=1",
              "ranges-cancel=107,112", "menu=302", "width=3", "temp=8000"]},
    {name: "Adresse endet mit release", size: [600, 450], address: true, dprs: [1, 2, 3],
     render: ["temp=4000", "press=200,150", "move=250,100", "release"]},
    {name: "Adresse mit zwei Fadenkreuzen, eines weit draußen", size: [640, 480], address: true,
     render: ["temp=3000", "menu=304", "press=100,100", "move=150,120", "release", "temp=6000",
              "press=300,200", "move=-40,900"]},
    // A long address: 2000 actions, one picture at the end.
    {name: "Adresse mit 2000 Aktionen", size: [640, 480], address: true, dprs: [1],
     render: Array.from({length: 2000}, (_, i) => i % 100 === 99 ? "menu=302" : `temp=${(i * 37) % 10000}`)},
];

// The address of a scenario: its size, and its actions as lumvex-render
// takes them ("release" as it stands, without "=").
function query(scenario) {
    return `?size=${scenario.size[0]}x${scenario.size[1]}` +
           (scenario.address ? scenario.render.map(action => "&" + action).join("") : "");
}

let failures = 0;
function check(ok, what) {
    console.log(`${ok ? "ok  " : "FEHLER"} ${what}`);
    if (!ok)
        ++failures;
}

const timings = [], drawTimes = [];
for (const dpr of [1, 2, 3]) {
    const page = await browser.newPage();
    await page.setViewport({width: 1400, height: 1000, deviceScaleFactor: dpr, hasTouch: true});
    for (const scenario of scenarios.filter(s => (s.dprs ?? [1, 2]).includes(dpr))) {
        const firstPaint = await open(page, query(scenario));
        timings.push(firstPaint);
        if (scenario.run)
            await scenario.run(page);
        const actions = typeof scenario.render === "function" ? scenario.render() : scenario.render;
        let size = scenario.size;
        if (scenario.resized) {
            size = await page.$eval(".lv-window .lv-client", c => [c.clientWidth, c.clientHeight]);
            check(size[0] > scenario.size[0] + 50 && size[1] > scenario.size[1] + 30,
                  `Hauptfenster von ${scenario.size.join("x")} auf ${size.join("x")} gezogen`);
        }
        const differing = await differingPixels(page, reference(size, actions, dpr));
        check(differing === 0, `${scenario.name} (Pixelverhältnis ${dpr}): ${differing} Bildpunkte verschieden`);
        if (scenario.after)
            await scenario.after(page);
    }
    await page.close();
}

// --- Printing, ending, faulty addresses ----------------------------------------------------

{
    const page = await browser.newPage();
    await page.setViewport({width: 1200, height: 900, deviceScaleFactor: 1});
    await page.evaluateOnNewDocument(() => { window.print = () => { window.printed = (window.printed || 0) + 1; }; });
    await open(page, "?size=640x400&temp=3000");
    // The temperature window's close box only hides it; the menu shows it again.
    const temperatureShown = () => page.evaluate(() =>
        [...document.querySelectorAll(".lv-window")].some(w => !w.hidden &&
            w.querySelector(".lv-title").textContent.startsWith("Temperatur")));
    const closeBoxes = await page.$$(".lv-window .lv-caption .lv-close");
    await closeBoxes[1].click();
    await idle(page);
    const hidden = !await temperatureShown();
    await menuByMouse(page, "Einstellungen", "Fenster für Temperatur");
    check(hidden && await temperatureShown(), "Temperaturfenster: Schließfeld blendet aus, das Menü wieder ein");

    // How long a click on "Zeichnen" takes until its curve is on the canvas.
    for (let i = 0; i < 5; ++i) {
        const [x, y] = await centre(page, ".lv-window .lv-button", "Zeichnen");
        const started = Date.now();
        await page.mouse.click(x, y);
        await idle(page);
        drawTimes.push(Date.now() - started);
    }
    await menuByMouse(page, "Datei", "Drucken...");
    await page.waitForFunction(() => window.printed === 1);
    const printout = await page.evaluate(() => {
        const printout = document.getElementById("printout");
        return [printout.width, printout.height];
    });
    check(Math.abs(printout[0] / printout[1] - 640 / 400) < 0.01 && printout[0] > 640,
          `Drucken: eine Seite im Seitenverhältnis des Fensters (${printout.join("x")})`);
    const pages = pdfPages(Buffer.from(await page.pdf({format: "A4"})));
    check(pages === 1, `Drucken als PDF: ${pages} Seite(n)`);

    await menuByKeyboard(page, "d", 3);
    const ended = await page.evaluate(() => [document.getElementById("status").textContent,
                                             document.querySelectorAll(".lv-window").length]);
    check(ended[0].includes("beendet") && ended[1] === 0, `Beenden: „${ended[0]}“, ${ended[1]} Fenster`);

    await open(page, "?temp=abc&menu=302");
    const status = await page.evaluate(() => document.getElementById("status").textContent);
    check(status.includes("Fehler") && status.includes("temp=abc"), `Fehlerhafte Adresse: „${status}“`);
    const size = await page.evaluate(() => {
        const canvas = document.querySelector(".lv-window .lv-canvas");
        return [canvas.width, canvas.height];
    });
    const differing = await differingPixels(page, reference(size, []));
    check(differing === 0, `Fehlerhafte Adresse: keine Aktion ausgeführt (${differing} Bildpunkte verschieden)`);
    // The message names the address's own keys, not lumvex-render's options.
    for (const [address, named] of [["?size=9000x100&temp=3000", "size=9000x100"],
                                    ["?--png=a.png", "size=, temp="]]) {
        await open(page, address);
        const said = await page.evaluate(() => document.getElementById("status").textContent);
        check(said.includes("Fehler") && said.includes(named) && !said.includes("--size"),
              `Fehlerhafte Adresse ${address}: „${said}“`);
    }
    await page.close();
}

// Keyboard, phones, screen readers and printing.
await checkPageUi({browser, browserName, open, idle, check, reference, differingPixels, pdfPages});

// --- What the page refuses, as lumvex-render does ----------------------------------------

{
    const page = await browser.newPage();
    await page.setViewport({width: 1200, height: 900, deviceScaleFactor: 3});
    const statusText = () => page.evaluate(() => document.getElementById("status").textContent);
    // 8192 x 2048 logical pixels are 24576 x 6144 device pixels at ratio 3.
    let toolStatus = 0;
    try {
        execFileSync(render, ["--size", "8192x2048", "--scale", "3", "--png", join(work, "big.png")],
                     {stdio: "ignore"});
    } catch (e) {
        toolStatus = e.status;
    }
    await open(page, "?size=8192x2048&temp=3000");
    const status = await statusText();
    check(toolStatus === 2 && status.includes("Fehler") && status.includes("24576x6144"),
          `size=8192x2048 beim Pixelverhältnis 3: lumvex-render endet mit ${toolStatus}, die Seite sagt „${status}“`);
    const client = await page.$eval(".lv-window .lv-client", c => [c.clientWidth, c.clientHeight]);
    const differing = await differingPixels(page, reference(client, [], 3));
    check(differing === 0, `size=8192x2048: keine Aktion ausgeführt (${differing} Bildpunkte verschieden)`);

    // An overlong address: its message stays inside its box and the window.
    await open(page, "?temp=" + "1".repeat(5000) + "&menu=302");
    const box = await page.evaluate(() => {
        const status = document.getElementById("status");
        const r = status.getBoundingClientRect();
        return {inside: status.scrollWidth <= status.clientWidth && status.scrollHeight <= status.clientHeight,
                onScreen: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight,
                text: status.textContent};
    });
    check(box.inside && box.onScreen && box.text.includes("Fehler"),
          `Überlange Adresse: Meldung ${box.inside ? "in" : "nicht in"} ihrem Kasten, ` +
          `${box.onScreen ? "im" : "nicht im"} Fenster (${box.text.length} Zeichen)`);
    await page.close();
}

// --- A person's input while a long address runs ----------------------------------------

{
    const page = await browser.newPage();
    await page.setViewport({width: 1200, height: 900, deviceScaleFactor: 1});
    const actions = scenarios.find(s => s.name === "Adresse mit 2000 Aktionen").render;
    await page.goto(base + "index.html?size=640x480" + actions.map(a => "&" + a).join(""));
    const running = await page.waitForFunction(() =>
        document.getElementById("status").textContent.startsWith("Die Aktionen der Adresse"),
        {timeout: 60000}).then(() => true).catch(() => false);
    // A click on "Zeichnen", "Neu" by its keys and the axis by its keys:
    // none of them may reach the program before the address is done.
    const [x, y] = await centre(page, ".lv-window .lv-button", "Zeichnen");
    await page.mouse.click(x, y);
    for (const [letter, downs] of [["d", 0], ["o", 0]])
        await pressMenuKeys(page, letter, downs);
    await idle(page);
    let differing = await differingPixels(page, reference([640, 480], actions));
    const status = await page.evaluate(() => document.getElementById("status").textContent);
    check(running && differing === 0 && status === "",
          `Eingaben während einer langen Adresse: ${running ? "" : "keine Fortschrittsmeldung, "}` +
          `${differing} Bildpunkte verschieden${status ? ", Meldung „" + status + "“" : ""}`);
    // Afterwards the windows take input as before.
    const lastTemperature = actions.filter(a => a.startsWith("temp=")).pop();
    await click(page, ".lv-window .lv-button", "Zeichnen");
    await menuByKeyboard(page, "o", 0);
    differing = await differingPixels(page, reference([640, 480], [...actions, lastTemperature, "menu=301"]));
    check(differing === 0, `Nach der langen Adresse: „Zeichnen“ und Frequenz wirken (${differing} Bildpunkte verschieden)`);
    await page.close();
}

// --- Opened from the folder (file://), as by a double click ---------------------------------

{
    const folder = pathToFileURL(resolve(site)).href + "/";
    const page = await browser.newPage();
    await page.setViewport({width: 1200, height: 900, deviceScaleFactor: 1});
    for (const actions of [[], ["temp=3000", "temp=5500", "menu=302", "width=2", "press=300,200", "move=250,150"]]) {
        await open(page, actions.map((a, i) => (i ? "&" : "?") + a).join(""), folder);
        const client = await page.$eval(".lv-window .lv-client", c => [c.clientWidth, c.clientHeight]);
        const differing = await differingPixels(page, reference(client, actions));
        const status = await page.evaluate(() => document.getElementById("status").textContent);
        check(differing === 0 && status === "",
              `Aus dem Ordner geöffnet (file://${actions.length ? ", " + actions.join("&") : ""}): ` +
              `${differing} Bildpunkte verschieden${status ? ", Meldung „" + status + "“" : ""}`);
    }
    // A copy of the folder without the file that carries the program: the
    // page says so instead of loading for ever.
    const copy = join(work, "ohne-local");
    cpSync(site, copy, {recursive: true});
    rmSync(join(copy, "lumvex-local.js"));
    await page.goto(pathToFileURL(copy).href + "/index.html");
    const told = await page.waitForFunction(() => !document.getElementById("status").hidden &&
                                            document.getElementById("status").textContent, {timeout: 60000})
        .then(handle => handle.jsonValue()).catch(() => "");
    const loading = await page.evaluate(() => !!document.getElementById("loading"));
    check(told.includes("kann nicht starten") && told.includes("lumvex-local.js") && !loading,
          `Ordner ohne lumvex-local.js: „${told}“`);
    // Over http, a server without lumvex.wasm: said too.
    await page.goto(base + "ohne-wasm/index.html");
    const toldHttp = await page.waitForFunction(() => !document.getElementById("status").hidden &&
                                                document.getElementById("status").textContent, {timeout: 60000})
        .then(handle => handle.jsonValue()).catch(() => "");
    check(toldHttp.includes("kann nicht starten") && toldHttp.includes("lumvex.wasm"),
          `Server ohne lumvex.wasm: „${toldHttp}“`);
    await page.close();
}

const median = values => values.sort((a, b) => a - b)[values.length >> 1];
console.log(`Laden bis zum ersten Bild: Median ${median(timings)} ms; „Zeichnen“ bis zum Bild: Median ${median(drawTimes)} ms`);
await browser.close();
server.close();
rmSync(work, {recursive: true, force: true});
process.exit(failures === 0 ? 0 : 1);
