// The browser version's load, side by side in one run of headless Chromium:
//
//   Load/lumvex   the page, from navigation to the first picture the program
//                 puts on a canvas of its main window
//   Load/empty    the yardstick: an empty Emscripten program (web_empty.cpp,
//                 built with the program's flags) on a page of its own,
//                 from navigation to its main function
//
// Both are served from 127.0.0.1 with the MIME types a web server gives
// (application/wasm, so that the module compiles while it streams), each
// load in a fresh browser context with an empty cache, the two alternating.
// Then the transfer: every file the page loaded, each gzipped at level 9
// as a server would send it.
//
//   node web_load.mjs SITE_DIR EMPTY_DIR [REPETITIONS]
import {readFileSync} from "node:fs";
import {normalize} from "node:path";
import {gzipSync} from "node:zlib";
import {createRequire} from "node:module";
import {fileIn, onPath, serveFiles} from "../tests/web/site_server.mjs";

const [site, empty, repetitionsArg] = process.argv.slice(2);
if (!site || !empty) {
    console.error("Aufruf: node web_load.mjs SITE_DIR EMPTY_DIR [WIEDERHOLUNGEN]");
    process.exit(2);
}
const repetitions = Number(repetitionsArg || 21);
// The browser tests' driver (tests/web/node_modules, scripts/install-deps).
const require = createRequire(new URL("../tests/web/package.json", import.meta.url));
const puppeteer = (await import(require.resolve("puppeteer-core"))).default;

// Serves `root` under /site/ and the empty page under /empty/; remembers
// every file of the site asked for while measuring, as often as it was.
const asked = [];
const {server, origin} = await serveFiles(path => {
    const [, part, ...rest] = path.split("/");
    const root = part === "site" ? site : part === "empty" ? empty : null;
    return root === null ? null : fileIn(root, rest.join("/"));
}, {
    headers: {"Cache-Control": "no-store"},
    served: (file, path) => {
        if (path.startsWith("/site/") && measuring)
            asked.push(file);
    },
});
const base = `${origin}/`;
let measuring = false; // the transfer is counted for one load of the page

function chromiumOnPath() {
    const file = onPath(["chromium", "chromium-browser"]);
    if (file === null)
        throw new Error("chromium nicht gefunden (PATH)");
    return file;
}
const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync"];
if (process.getuid?.() === 0)
    args.push("--no-sandbox");
const browser = await puppeteer.launch({executablePath: chromiumOnPath(), headless: true, args});

// Marks the first putImageData on a canvas of the main window, in
// milliseconds since the navigation began.
function markFirstPicture() {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...rest) {
        if (window.lumvexFirstPicture === undefined && this.canvas.closest(".lv-window"))
            window.lumvexFirstPicture = performance.now();
        return put.apply(this, rest);
    };
}

// One load of `url` in a fresh context; the milliseconds until `mark` is set.
async function load(url, mark) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 1024, height: 768});
    await page.evaluateOnNewDocument(markFirstPicture);
    await page.goto(url);
    await page.waitForFunction(`window.${mark} !== undefined`, {timeout: 60000, polling: 5});
    const ms = await page.evaluate(`window.${mark}`);
    await context.close();
    return ms;
}

const median = xs => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = xs => {
    const m = xs.reduce((a, b) => a + b, 0) / xs.length;
    return Math.sqrt(xs.reduce((a, b) => a + (b - m) ** 2, 0) / (xs.length - 1)) / m;
};

const lumvex = [], yardstick = [];
measuring = true; // the first load, a warm-up for the OS's file cache, counts the transfer
await load(`${base}site/index.html`, "lumvexFirstPicture");
measuring = false;
await load(`${base}empty/index.html`, "lumvexMain");
for (let i = 0; i < repetitions; ++i) {
    lumvex.push(await load(`${base}site/index.html`, "lumvexFirstPicture"));
    yardstick.push(await load(`${base}empty/index.html`, "lumvexMain"));
}
await browser.close();
server.close();

const fmt = ms => ms.toFixed(1) + " ms";
console.log(`Load/lumvex   median ${fmt(median(lumvex))}  cv ${(spread(lumvex) * 100).toFixed(1)} %  (n ${repetitions})`);
console.log(`Load/empty    median ${fmt(median(yardstick))}  cv ${(spread(yardstick) * 100).toFixed(1)} %`);
const ratio = median(lumvex) / median(yardstick);
console.log(`load to first picture / empty Emscripten page: ${ratio.toFixed(2)}  (budget 1.30: ${ratio <= 1.3 ? "met" : "OVER BUDGET"})`);

let total = 0;
console.log("\nTransfer of one load, each request's file gzipped (level 9):");
for (const file of [...asked].sort()) {
    const bytes = gzipSync(readFileSync(file), {level: 9}).length;
    total += bytes;
    console.log(`  ${file.slice(normalize(site).length + 1).padEnd(36)} ${(bytes / 1000).toFixed(1).padStart(8)} kB`);
}
console.log(`  ${"all".padEnd(36)} ${(total / 1000).toFixed(1).padStart(8)} kB  (budget 650 kB: ${total <= 650000 ? "met" : "OVER BUDGET"})`);
