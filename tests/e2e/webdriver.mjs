// A small W3C WebDriver client for driving the real app through WebKitWebDriver.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import net from "node:net";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

/**
 * The app's identity as the build wrote it once (identity.json beside the
 * binary): productName, identifier, version, bridgeHandler, mainWindowLabel.
 */
export function appIdentity(binary = process.env.GRIDWREN_BINARY) {
  if (!binary) throw new Error("GRIDWREN_BINARY is not set");
  return JSON.parse(readFileSync(join(dirname(binary), "identity.json"), "utf8"));
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// The inode of the socket listening on 127.0.0.1:port, from the kernel's table (Linux only).
function listenerInode(port) {
  const hexPort = port.toString(16).toUpperCase().padStart(4, "0");
  for (const line of readFileSync("/proc/net/tcp", "utf8").split("\n").slice(1)) {
    const f = line.trim().split(/\s+/);
    // local address, state 0A = LISTEN, inode
    if (f[1] === `0100007F:${hexPort}` && f[3] === "0A") return f[9];
  }
  return null;
}

function ownsSocket(pid, inode) {
  try {
    return readdirSync(`/proc/${pid}/fd`).some((fd) => {
      try {
        return readlinkSync(`/proc/${pid}/fd/${fd}`) === `socket:[${inode}]`;
      } catch {
        return false;
      }
    });
  } catch {
    return false;
  }
}

/**
 * Starts WebKitWebDriver on a free port and answers { driver, base } once it listens. End-to-end tests run side by
 * side, and a port found free can be taken by another test's driver before ours binds it: a test would then drive
 * the other test's app. The listener is checked to be our own process; otherwise ours is ended and another port tried.
 */
export async function startWebDriver(env) {
  for (let attempt = 0; attempt < 5; attempt++) {
    const port = await freePort();
    const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], { env, stdio: "ignore" });
    const exited = new Promise((resolve) => driver.once("exit", () => resolve(true)));
    const base = `http://127.0.0.1:${port}`;
    const deadline = Date.now() + 10000;
    while (Date.now() < deadline && driver.exitCode === null && driver.signalCode === null) {
      const inode = listenerInode(port);
      if (inode && ownsSocket(driver.pid, inode)) {
        if (await driverAnswers(base)) return { driver, base };
      } else if (inode) {
        break; // someone else's listener
      }
      await Promise.race([exited, new Promise((r) => setTimeout(r, 100))]);
    }
    driver.kill("SIGKILL");
    await exited;
  }
  throw new Error("WebKitWebDriver did not start");
}

async function driverAnswers(base) {
  try {
    return (await fetch(`${base}/status`)).ok;
  } catch {
    return false;
  }
}

export class AppSession {
  static async start({ binary = process.env.GRIDWREN_BINARY, args = [] } = {}) {
    if (!binary) throw new Error("GRIDWREN_BINARY is not set");
    const home = mkdtempSync(join(tmpdir(), "gw-e2e-"));
    const env = {
      ...process.env,
      XDG_CONFIG_HOME: join(home, "config"),
      XDG_DATA_HOME: join(home, "data"),
      XDG_STATE_HOME: join(home, "state"),
      // The engine's columnar copies too: tests that run side by side share no folder.
      XDG_CACHE_HOME: join(home, "cache"),
    };
    const { driver, base } = await startWebDriver(env);
    const session = new AppSession(base, driver, home, env);
    const created = await session.request("POST", "/session", {
      capabilities: {
        alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] } },
      },
    });
    session.id = created.sessionId;
    session.capabilities = created.capabilities;
    await session.#untilPageRequested(Date.now() + 15000);
    return session;
  }

  constructor(base, driver, home, env) {
    this.base = base;
    this.driver = driver;
    this.home = home;
    /** The environment the app runs with: launch helpers with it to reach the same instance. */
    this.env = env;
  }

  // The app presents its window first and asks for its page after the window's first frame, so a session can
  // begin on the empty view. Once the page is asked for, the driver waits for its load before each command.
  async #untilPageRequested(deadline) {
    for (;;) {
      const href = await this.request("GET", this.s("/url")).catch(() => "about:blank");
      if (href && href !== "about:blank") return;
      if (Date.now() > deadline) throw new Error("the app never asked for its page");
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  async request(method, path, body) {
    const r = await fetch(`${this.base}${path}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await r.json();
    if (!r.ok) throw new Error(`${method} ${path}: ${json.value?.error} ${json.value?.message ?? ""}`);
    return json.value;
  }

  s(path) {
    return `/session/${this.id}${path}`;
  }

  title() {
    return this.request("GET", this.s("/title"));
  }

  url() {
    return this.request("GET", this.s("/url"));
  }

  async find(css) {
    const found = await this.request("POST", this.s("/element"), { using: "css selector", value: css });
    return found[ELEMENT];
  }

  async waitFor(css, predicate = () => true, timeoutMs = 10000) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      try {
        const id = await this.find(css);
        const text = await this.request("GET", this.s(`/element/${id}/text`));
        if (predicate(text)) return { id, text };
      } catch (e) {
        if (Date.now() > deadline) throw e;
      }
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${css}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  /** Runs `body` in the page as an async function and answers its value. */
  execute(body, args = []) {
    const script = `const done = arguments[arguments.length - 1];
      (async (...a) => { ${body} })(...Array.from(arguments).slice(0, -1))
        .then((value) => done({ value }), (e) => done({ thrown: String(e && e.message !== undefined ? e.message : e) }));`;
    return this.request("POST", this.s("/execute/async"), { script, args });
  }

  /** Processes started with this session's private folders: the app the driver launched. */
  appProcesses() {
    const marker = `XDG_CONFIG_HOME=${this.env.XDG_CONFIG_HOME}\0`;
    const pids = [];
    for (const entry of readdirSync("/proc")) {
      if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
      try {
        if ((readFileSync(`/proc/${entry}/environ`, "latin1") + "\0").includes(marker)) pids.push(Number(entry));
      } catch {
        // gone already, or not ours to read
      }
    }
    return pids;
  }

  async stop() {
    try {
      if (this.id) await this.request("DELETE", this.s(""));
    } catch {
      // the app may already be gone
    }
    this.driver.kill();
    // Ending the session closes the page, not the app; a left-over instance
    // would receive the next test's launch as a second instance.
    for (const signal of ["SIGTERM", "SIGKILL"]) {
      for (const pid of this.appProcesses()) {
        try {
          process.kill(pid, signal);
        } catch {
          // already gone
        }
      }
      for (let i = 0; i < 30 && this.appProcesses().length > 0; i++) await new Promise((r) => setTimeout(r, 100));
    }
    rmSync(this.home, { recursive: true, force: true });
  }
}
