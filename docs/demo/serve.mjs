// A static file server for the browser page: serves the folder the build
// puts together (build/demo, docs/demo/stage.mjs) on the loopback address
// only.  Nothing in that folder needs more than a plain static server.
//
//   node docs/demo/serve.mjs [PORT] [DIR]     then open http://127.0.0.1:PORT/
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const DEFAULT_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../build/demo");
const TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
    ".css": "text/css", ".json": "application/json", ".wasm": "application/wasm",
    ".png": "image/png", ".woff": "font/woff", ".zip": "application/zip",
};

// Starts the server on DIR; resolves to it once it listens (port 0: any free port).
export function serve(port = 8719, dir = DEFAULT_DIR) {
    const root = path.resolve(dir);
    const server = http.createServer((req, res) => {
        const url = new URL(req.url, "http://localhost");
        let file = path.join(root, decodeURIComponent(url.pathname));
        if (!file.startsWith(root + path.sep) && file !== root) {
            res.writeHead(403).end();
            return;
        }
        if (fs.existsSync(file) && fs.statSync(file).isDirectory())
            file = path.join(file, "index.html");
        fs.readFile(file, (err, data) => {
            if (err) {
                res.writeHead(404).end("not found\n");
                return;
            }
            res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] ?? "application/octet-stream" });
            res.end(data);
        });
    });
    return new Promise((resolve) => server.listen(port, "127.0.0.1", () => resolve(server)));
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    const dir = process.argv[3] ?? DEFAULT_DIR;
    if (!fs.existsSync(path.join(dir, "index.html"))) {
        console.error(`${dir} holds no page: build it first (scripts/setup.sh, or cmake --build build --target demo_page)`);
        process.exit(1);
    }
    const server = await serve(Number(process.argv[2] ?? 8719), dir);
    console.log(`VORTEL in the browser: http://127.0.0.1:${server.address().port}/  (Ctrl-C ends)`);
}
