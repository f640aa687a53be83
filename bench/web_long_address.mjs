// A long address in the browser version, side by side in one run of each
// headless browser (Chromium, and Firefox ESR where it is installed):
//
//   Address/2000   the page with 2000 actions in its address (temp= with a
//                  menu=302 every hundredth), from navigation until the
//                  program waits for input with the plot on its canvas
//   Address/1      the yardstick: the same page with one action (temp=3000)
//
// with, for each, the longest time the page's main thread gave no turn to
// a 10-ms timer (the tab frozen for that long). Medians of REPETITIONS
// alternating loads, each in a fresh page; served from 127.0.0.1.
//
//   node web_long_address.mjs SITE_DIR [REPETITIONS]
import {createRequire} from "node:module";
import {fileIn, onPath, serveFiles} from "../tests/web/site_server.mjs";

const [site, repetitionsArg] = process.argv.slice(2);
if (!site) {
    console.error("Aufruf: node web_long_address.mjs SITE_DIR [WIEDERHOLUNGEN]");
    process.exit(2);
}
const repetitions = Number(repetitionsArg || 5);
const require = createRequire(new URL("../tests/web/package.json", import.meta.url));
const puppeteer = (await import(require.resolve("puppeteer-core"))).default;

const {server, origin} = await serveFiles(path => fileIn(site, path));
const base = `${origin}/index.html?size=640x480&`;

const long = Array.from({length: 2000}, (_, i) => i % 100 === 99 ? "menu=302" : `temp=${(i * 37) % 10000}`);
const addresses = {"Address/2000": long.join("&"), "Address/1": "temp=3000"};

async function measure(browser, query) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
        window.lumvexLongestGap = 0;
        let last = performance.now();
        setInterval(() => {
            const now = performance.now();
            window.lumvexLongestGap = Math.max(window.lumvexLongestGap, now - last);
            last = now;
        }, 10);
    });
    const started = Date.now();
    await page.goto(base + query);
    await page.waitForFunction(() => typeof LumvexPage !== "undefined" &&
                               document.querySelector(".lv-window .lv-canvas")?.width > 0,
                               {timeout: 300000});
    await page.evaluate(() => LumvexPage.whenIdle());
    const seconds = (Date.now() - started) / 1000;
    const gap = await page.evaluate(() => window.lumvexLongestGap);
    await page.close();
    return {seconds, gap};
}

const median = values => [...values].sort((a, b) => a - b)[values.length >> 1];
const browsers = [["Chromium", onPath(["chromium", "chromium-browser"]), {}],
                  ["Firefox ESR", onPath(["firefox-esr", "firefox"]), {browser: "firefox"}]];
for (const [name, executablePath, options] of browsers) {
    if (!executablePath)
        continue;
    const args = options.browser ? [] : ["--disable-gpu", "--no-first-run"].concat(
        process.getuid?.() === 0 ? ["--no-sandbox"] : []);
    const browser = await puppeteer.launch({...options, executablePath, headless: true, args});
    const results = Object.fromEntries(Object.keys(addresses).map(k => [k, []]));
    for (let i = 0; i < repetitions; ++i)
        for (const [key, query] of Object.entries(addresses))
            results[key].push(await measure(browser, query));
    await browser.close();
    console.log(`${name}, ${repetitions} Läufe, Mediane:`);
    for (const [key, runs] of Object.entries(results))
        console.log(`  ${key.padEnd(14)} ${median(runs.map(r => r.seconds)).toFixed(2)} s bis zum Bild, ` +
                    `längste Pause des Seiten-Threads ${Math.round(median(runs.map(r => r.gap)))} ms`);
    const ratio = median(results["Address/2000"].map(r => r.seconds)) / median(results["Address/1"].map(r => r.seconds));
    console.log(`  2000 Aktionen / 1 Aktion: ${ratio.toFixed(1)}`);
}
server.close();
