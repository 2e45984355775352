#!/usr/bin/env node
// Runs the fake model server on its own: `node cli.mjs [scenario.json] [--port N]`.
// Prints one JSON line with the server's URL and base URLs, then serves until killed.
// PUT /__fake/scenario replaces the scenario; GET /__fake/requests lists what arrived.
import { readFileSync } from "node:fs";
import { startFakeModelServer } from "./server.mjs";

const args = process.argv.slice(2);
const portAt = args.indexOf("--port");
const port = portAt >= 0 ? Number(args.splice(portAt, 2)[1]) : 0;
const scenario = args[0] ? JSON.parse(readFileSync(args[0], "utf8")) : {};
const server = await startFakeModelServer({ scenario, port });
process.stdout.write(`${JSON.stringify({ url: server.url, baseUrls: server.baseUrls })}\n`);
for (const signal of ["SIGINT", "SIGTERM"]) process.on(signal, () => server.close().then(() => process.exit(0)));
