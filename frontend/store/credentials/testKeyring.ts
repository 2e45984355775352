// An in-memory keyring for tests behind the host's secrets.* operations, with
// the host's own error text when no Secret Service runs.

interface TestKeyring {
  items: Map<string, string>;
  available: boolean;
  calls: string[];
}

// Kept on the global object so every fresh load of the modules (a simulated restart) shares one keyring.
const holder = globalThis as { __gridwrenTestKeyring?: TestKeyring };
export const keyring: TestKeyring = (holder.__gridwrenTestKeyring ??= { items: new Map(), available: true, calls: [] });

/** Answers secrets.get / set / delete as the host's facility does; anything else is refused. */
export async function fakeKeyringInvoke(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const name = String(args.name);
  keyring.calls.push(`${cmd} ${name}`);
  if (!cmd.startsWith("secrets.")) throw new Error(`command ${cmd} not found`);
  if (!keyring.available) throw new Error("the secure credential store (Secret Service) is not available: no D-Bus session");
  if (cmd === "secrets.get") return keyring.items.get(name) ?? null;
  if (cmd === "secrets.set") keyring.items.set(name, String(args.value));
  if (cmd === "secrets.delete") keyring.items.delete(name);
  return null;
}

export function resetKeyring(): void {
  keyring.items.clear();
  keyring.available = true;
  keyring.calls = [];
}
