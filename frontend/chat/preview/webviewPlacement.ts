// Laying the chat's browser view exactly over the Web tab's placeholder. The
// view is a native child of the window: the page measures the placeholder,
// adds the window's screen position, and the host turns that back into a
// position inside the window. No title-bar allowance: on this desktop the
// title bar is not drawn over the page.
import { mainWindow, type Position } from "../../host/app";
import { browserViewVisibility } from "../../host/browserViewVisibility";
import { webviews, type WebviewPlacement } from "../../host/webviews";

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The show_webview arguments for a placeholder rectangle (page pixels) and the window's physical position. */
export function placementFor(label: string, rect: Rect, windowPosition: Position, scaleFactor: number): WebviewPlacement {
  const scale = scaleFactor > 0 ? scaleFactor : 1;
  return {
    label,
    x: Math.round(rect.left + windowPosition.x / scale),
    y: Math.round(rect.top + windowPosition.y / scale),
    width: Math.round(rect.width),
    height: Math.round(rect.height),
  };
}

/** The window's inner position in logical units; the window's own corner where the display server reports none. */
export async function windowOrigin(): Promise<{ position: Position; scale: number }> {
  const [position, scale] = await Promise.all([
    mainWindow.innerPosition().catch(() => ({ x: 0, y: 0 })),
    mainWindow.scaleFactor().catch(() => 1),
  ]);
  return { position, scale };
}

export interface PlacementCommands {
  activate(label: string): Promise<unknown>;
  place(placement: WebviewPlacement): Promise<unknown>;
  hide(label: string): Promise<unknown>;
  theme(label: string, theme: "light" | "dark"): Promise<unknown>;
  origin(): Promise<{ position: Position; scale: number }>;
}

export const hostPlacementCommands: PlacementCommands = {
  activate: (label) => browserViewVisibility.show(label),
  place: (placement) => webviews.show(placement),
  hide: (label) => webviews.hide(label),
  theme: (label, theme) => webviews.changeTheme(label, theme),
  origin: windowOrigin,
};

export type PlacementState = { kind: "idle" } | { kind: "loading" } | { kind: "shown" } | { kind: "error"; message: string };

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/**
 * Shows and places one view over `element` and keeps it there while the
 * element or the window changes size; answers the function that stops and hides it.
 */
export function keepViewOverElement(args: {
  label: string;
  element: HTMLElement;
  theme: "light" | "dark" | null;
  commands?: PlacementCommands;
  onState(state: PlacementState): void;
}): () => void {
  const { label, element, onState } = args;
  const commands = args.commands ?? hostPlacementCommands;
  let stopped = false;
  let observer: ResizeObserver | null = null;

  const measure = async () => {
    const { position, scale } = await commands.origin();
    const r = element.getBoundingClientRect();
    return placementFor(label, { left: r.left, top: r.top, width: r.width, height: r.height }, position, scale);
  };
  const replace = () => {
    if (stopped) return;
    measure()
      .then((placement) => (stopped ? undefined : commands.place(placement)))
      .catch((error) => console.error("Failed to update webview position:", error));
  };

  void (async () => {
    await sleep(100);
    if (stopped) return;
    try {
      try {
        await commands.activate(label);
      } catch (error) {
        console.error(`Failed to activate webview '${label}':`, error);
      }
      onState({ kind: "loading" });
      await sleep(50);
      if (stopped) return;
      if (args.theme) {
        await commands.theme(label, args.theme).catch((error) => console.error("Failed to set webview theme:", error));
      }
      const placement = await measure();
      if (stopped) return;
      await commands.place(placement);
      if (stopped) return;
      onState({ kind: "shown" });
      observer = new ResizeObserver(replace);
      observer.observe(element);
      window.addEventListener("resize", replace);
    } catch (error) {
      if (!stopped) onState({ kind: "error", message: error instanceof Error ? error.message : String(error) });
    }
  })();

  return () => {
    stopped = true;
    observer?.disconnect();
    window.removeEventListener("resize", replace);
    commands.hide(label).catch((error) => console.error(`Failed to hibernate webview '${label}':`, error));
  };
}
