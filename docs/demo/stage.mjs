// Puts the browser page together as one static folder, BUILD/demo, that any
// plain web server can serve as it stands:
//
//   index.html, demo.js, studio.js, demo.css   the page (copied from docs/demo)
//   frame8.wasm                                the 8-line rule, built by CMake from common/frame8.h
//   js-dos/                                    the player and its emulators (from node_modules)
//   drive/, files.json                         drive C: (VORTEL.COM, KESTLAN.COM, every built preset)
//   presets.json                               each preset's file name and description line
//   *.zip, packages.json                       the package ZIPs given, and what each one is
//
//   node docs/demo/stage.mjs BUILD_DIR [--package ZIP TITLE]...
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const HERE = path.dirname(fileURLToPath(import.meta.url));
const SOURCE = path.resolve(HERE, "../..");
const PAGE_FILES = ["index.html", "demo.js", "studio.js", "demo.css"];

const args = process.argv.slice(2);
const build = path.resolve(args.shift() ?? "build");
const packages = [];
while (args.length) {
    const word = args.shift();
    if (word !== "--package" || args.length < 2) {
        console.error("usage: node stage.mjs BUILD_DIR [--package ZIP TITLE]...");
        process.exit(2);
    }
    packages.push({ zip: path.resolve(args.shift()), title: args.shift() });
}

const site = path.join(build, "demo");
fs.mkdirSync(site, { recursive: true });

// Copies a file unless the target already has its size and time (the player is 20 MB).
function copy(src, dst) {
    const s = fs.statSync(src);
    if (fs.existsSync(dst)) {
        const d = fs.statSync(dst);
        if (d.size === s.size && d.mtimeMs === s.mtimeMs)
            return;
    }
    fs.mkdirSync(path.dirname(dst), { recursive: true });
    fs.copyFileSync(src, dst);
    fs.utimesSync(dst, s.atime, s.mtime);
}

function copyTree(src, dst) {
    for (const e of fs.readdirSync(src, { withFileTypes: true })) {
        if (e.isDirectory())
            copyTree(path.join(src, e.name), path.join(dst, e.name));
        else
            copy(path.join(src, e.name), path.join(dst, e.name));
    }
}

for (const name of PAGE_FILES)
    copy(path.join(HERE, name), path.join(site, name));
copyTree(path.join(SOURCE, "node_modules", "js-dos", "dist"), path.join(site, "js-dos"));

// Drive C:, and each preset's description from its text in presets/.
function curFiles(dir) {
    if (!fs.existsSync(dir))
        return [];
    return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
        e.isDirectory() ? curFiles(path.join(dir, e.name))
                        : /\.cur$/i.test(e.name) ? [path.join(dir, e.name)] : []);
}

const drive = path.join(site, "drive");
fs.rmSync(drive, { recursive: true, force: true });
fs.mkdirSync(drive, { recursive: true });
const presetFiles = curFiles(path.join(build, "presets"));
const sources = [path.join(build, "dos", "VORTEL.COM"), path.join(build, "dos", "KESTLAN.COM"), ...presetFiles];
const names = [];
for (const src of sources) {
    const name = path.basename(src).toUpperCase();
    if (names.includes(name))
        continue;
    fs.copyFileSync(src, path.join(drive, name));
    names.push(name);
}
fs.writeFileSync(path.join(site, "files.json"), JSON.stringify(names, null, 1) + "\n");

const presets = presetFiles.map((file) => {
    const name = path.basename(file).toUpperCase();
    const text = path.join(SOURCE, "presets", name.replace(/\.CUR$/, "").toLowerCase() + ".cur.txt");
    const line = fs.existsSync(text)
        ? fs.readFileSync(text, "utf8").split(/\r?\n/).find((l) => /^description\s/i.test(l.trim()))
        : undefined;
    return { name, description: line ? line.trim().replace(/^description\s+/i, "") : "" };
}).sort((a, b) => a.name.localeCompare(b.name));
fs.writeFileSync(path.join(site, "presets.json"), JSON.stringify(presets, null, 1) + "\n");

// The package ZIPs: only those given this time stay in the folder.
for (const old of fs.readdirSync(site).filter((n) => /\.zip$/i.test(n)))
    fs.rmSync(path.join(site, old));
const offered = [];
for (const { zip, title } of packages) {
    if (!fs.existsSync(zip)) {
        console.error(`stage.mjs: ${zip} is missing: not offered on the page`);
        continue;
    }
    const file = path.basename(zip);
    fs.copyFileSync(zip, path.join(site, file));
    offered.push({ file, title, bytes: fs.statSync(zip).size });
}
fs.writeFileSync(path.join(site, "packages.json"), JSON.stringify(offered, null, 1) + "\n");
