// The one channel to the native host. Every call is {cmd, args}; the host's
// answer resolves the promise, its error text rejects it.
import { BRIDGE_HANDLER } from "./names";

type MessageHandler = { postMessage(message: unknown): Promise<unknown> };

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
    __GRIDWREN_EVENTS__?: { dispatch(event: string, payload: unknown): void };
  }
}

/** The host's error text, as an Error whose message is exactly that text. */
export class HostError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "HostError";
  }
}

export function isInsideHost(): boolean {
  return typeof window !== "undefined" && !!window.webkit?.messageHandlers?.[BRIDGE_HANDLER];
}

export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const handler = typeof window !== "undefined" ? window.webkit?.messageHandlers?.[BRIDGE_HANDLER] : undefined;
  if (!handler) throw new HostError("Grid Wren host is not available");
  try {
    return (await handler.postMessage({ cmd, args })) as T;
  } catch (e) {
    throw new HostError(e instanceof Error ? e.message : String(e));
  }
}
