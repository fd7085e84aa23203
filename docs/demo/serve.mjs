// A static file server for the demo page: serves the repository (the page,
// the installed js-dos player in node_modules, the built programs in
// build/demo) on the loopback address only.
//
//   node docs/demo/serve.mjs [PORT]      then open http://127.0.0.1:PORT/docs/demo/
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
    ".css": "text/css", ".json": "application/json", ".wasm": "application/wasm",
    ".png": "image/png", ".woff": "font/woff",
};

// Starts the server; resolves to it once it listens (port 0: any free port).
export function serve(port = 8719) {
    const server = http.createServer((req, res) => {
        const url = new URL(req.url, "http://localhost");
        let file = path.join(ROOT, decodeURIComponent(url.pathname));
        if (!file.startsWith(ROOT + path.sep) && file !== ROOT) {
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
    const server = await serve(Number(process.argv[2] ?? 8719));
    console.log(`VORTEL in the browser: http://127.0.0.1:${server.address().port}/docs/demo/  (Ctrl-C ends)`);
}
