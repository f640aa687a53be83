// The small static file server and browser lookup shared by the browser
// tests and the web benchmarks: files of a folder on 127.0.0.1 with their
// types (lumvex.wasm as application/wasm), and a program found on PATH.
import {readFileSync, statSync} from "node:fs";
import {createServer} from "node:http";
import {extname, join, normalize} from "node:path";

const contentTypes = {".html": "text/html", ".js": "text/javascript", ".css": "text/css",
                      ".wasm": "application/wasm", ".ttf": "font/ttf", ".txt": "text/plain",
                      ".png": "image/png"};

// The first of `names` found on PATH, or null.
export function onPath(names) {
    for (const dir of (process.env.PATH || "").split(":"))
        for (const name of names)
            try {
                const file = join(dir, name);
                if (statSync(file).isFile())
                    return file;
            } catch {}
    return null;
}

// The file of `root` that `relative` names (a folder's index.html), or null
// where it lies outside `root`.
export function fileIn(root, relative) {
    const file = normalize(join(root, relative));
    if (!file.startsWith(normalize(root)))
        return null;
    try {
        return statSync(file).isDirectory() ? join(file, "index.html") : file;
    } catch {
        return file;
    }
}

// Serves on 127.0.0.1 at a free port the file `find(path)` names for a
// request's path (null or a missing file: 404); `served(file, path)` hears
// of every file sent. Addresses up to 1 MiB long are taken (a 2000-action
// link is some 18 KB, above Node's default of 16 KB). Resolves to the
// server and its origin ("http://127.0.0.1:PORT").
export async function serveFiles(find, {headers = {}, served = () => {}} = {}) {
    const server = createServer({maxHeaderSize: 1 << 20}, (req, res) => {
        const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
        const file = find(path);
        let body;
        try {
            body = file === null ? null : readFileSync(file);
        } catch {
            body = null;
        }
        if (body === null)
            return res.writeHead(404).end();
        served(file, path);
        res.writeHead(200, {"Content-Type": contentTypes[extname(file)] || "application/octet-stream",
                            ...headers});
        res.end(body);
    });
    await new Promise(resolve => server.listen(0, "127.0.0.1", resolve));
    return {server, origin: `http://127.0.0.1:${server.address().port}`};
}
