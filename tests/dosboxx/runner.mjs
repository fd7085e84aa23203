// One DOSBox-X session under node, through the WebAssembly build in the npm
// package `emulators`: the files of a host folder go onto C:, the given
// configuration runs, and when the session is over every file on C: is
// written back into the folder, so a test reads them as it reads a folder
// that a native DOSBox mounted.
//
//   node runner.mjs DRIVE_DIR CONF [--timeout S] [--end NAME] [--screenshot PNG]
//
// The WebAssembly shell does not end the emulator on EXIT (no exit event
// arrives), so a session is over when the word NAME (default VKEND) shows in
// the shell's console output, which the emulator streams to the host: the
// configuration's last command, or the last typed one, is ECHO NAME.  The
// host does not look at C: while the emulator runs: file-system calls that
// land in the middle of an emulated instruction stream have crashed its
// WebAssembly ("unreachable").  Exit status 0: ended; 3: the time bound passed first (the
// files are written back all the same); 1: the emulator failed.
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { encodePng } from "./png.mjs";

const args = process.argv.slice(2);
function option(name, fallback) {
    const i = args.indexOf(name);
    if (i < 0)
        return fallback;
    const v = args[i + 1];
    args.splice(i, 2);
    return v;
}
const timeoutSeconds = Number(option("--timeout", "30"));
const endMarker = option("--end", "VKEND").toUpperCase();
const screenshotPath = option("--screenshot", "");
const [driveDir, confPath] = args;
if (!driveDir || !confPath) {
    console.error("usage: node runner.mjs DRIVE_DIR CONF [--timeout S] [--end NAME] [--screenshot PNG]");
    process.exit(2);
}

// emulators.js is a browser bundle: it sets globalThis.emulators, and its
// screenshot() builds an ImageData, which node does not have.
globalThis.ImageData ??= class ImageData {
    constructor(data, width, height) { Object.assign(this, { data, width, height }); }
};
const require = createRequire(import.meta.url);
const bundlePath = require.resolve("emulators");
require(bundlePath);
const emulators = globalThis.emulators;
emulators.pathPrefix = path.dirname(bundlePath) + "/";

function driveFiles(dir, prefix = "") {
    const out = [];
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
        const rel = prefix + entry.name;
        if (entry.isDirectory())
            out.push(...driveFiles(path.join(dir, entry.name), rel + "/"));
        else
            out.push({ path: rel, contents: new Uint8Array(fs.readFileSync(path.join(dir, entry.name))) });
    }
    return out;
}

// Every file of the emulator's C: (its working folder), without js-dos's own .jsdos folder.
function treeFiles(node, prefix = "") {
    const out = [];
    for (const child of node.nodes ?? []) {
        const rel = prefix + child.name;
        if (child.nodes !== null) {
            if (rel !== ".jsdos")
                out.push(...treeFiles(child, rel + "/"));
        } else {
            out.push(rel);
        }
    }
    return out;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const started = Date.now();
const ci = await emulators.dosboxXNode([
    ...driveFiles(driveDir),
    { dosboxConf: fs.readFileSync(confPath, "utf8"), jsdosConf: { version: emulators.version } },
]);
ci.events().onStdout((text) => process.stdout.write(text.replace(/\x1b\[[0-9;]*m/g, "")));

let ended = false;
const endSeen = new Promise((resolve) => {
    let output = "";
    ci.events().onStdout((text) => {
        output = (output + text).slice(-256).toUpperCase();
        if (output.includes(endMarker))
            resolve(true);
    });
});
ended = await Promise.race([endSeen, sleep(timeoutSeconds * 1000).then(() => false)]);
// The marker can show as the typed command is echoed: let it finish, then stop the machine.
await sleep(300);
ci.pause();
await sleep(50);

for (const rel of treeFiles(await ci.fsTree())) {
    const host = path.join(driveDir, rel);
    fs.mkdirSync(path.dirname(host), { recursive: true });
    fs.writeFileSync(host, await ci.fsReadFile(rel));
}
if (screenshotPath) {
    const shot = await ci.screenshot();
    fs.writeFileSync(screenshotPath, encodePng(shot.data, shot.width, shot.height));
}
console.log(`\n[runner] ${ended ? "ended" : "timed out"} after ${((Date.now() - started) / 1000).toFixed(2)} s`);
process.exit(ended ? 0 : 3);
