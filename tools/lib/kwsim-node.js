// kwsim-node.js KWSIM_JS [KWSIM OPTION ...] SCRIPT: kwsim built as WebAssembly
// (the module KWSIM_JS) run under Node.js on a replay script, printing what
// kwsim prints, with its exit status. ./dev.sh compare holds it against the
// native builds.
"use strict";
const fs = require("fs");
const path = require("path");

const [modulePath, ...args] = process.argv.slice(2);
if (!modulePath || args.length === 0) {
  process.stderr.write("usage: kwsim-node.js KWSIM_JS [OPTION ...] SCRIPT\n");
  process.exit(2);
}
const script = args.pop();
const createKwsim = require(path.resolve(modulePath));
const lines = [];
// The module's own loading would fetch() the .wasm beside it, which Node.js
// does not do for a file: it is handed over read already.
const wasmBinary = fs.readFileSync(path.resolve(modulePath).replace(/\.js$/, ".wasm"));
createKwsim({ wasmBinary, print: (line) => lines.push(line), printErr: (line) => process.stderr.write(line + "\n") })
  .then((kwsim) => {
    kwsim.FS.writeFile("/script.replay", fs.readFileSync(script));
    const status = kwsim.callMain([...args, "/script.replay"]);
    fs.writeSync(1, lines.length ? lines.join("\n") + "\n" : "");
    process.exitCode = status;
  });
