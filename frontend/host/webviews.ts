// Typed wrappers of the host's browser-view commands. Each resolves with the
// command's answer or rejects with its error text (HostError).
import { invoke } from "./invoke";

export type WaitUntil = "load" | "domcontentloaded" | "networkidle" | "commit";
export type WebviewTheme = "light" | "dark" | "auto";

/** One registered browser view. */
export interface WebviewInfo {
  label: string;
  url: string;
  title: string;
  parent_label: string | null;
}

/** A page as get_content reads it: compacted markup, text, title and address. */
export interface WebviewContent {
  html: string;
  text: string;
  title: string;
  url: string;
}

export interface CreateWebviewArgs {
  label: string;
  url: string;
  title?: string;
  parentLabel?: string;
  theme?: WebviewTheme;
  waitUntil?: WaitUntil;
}

export interface WebviewPlacement {
  label: string;
  x: number;
  y: number;
  width: number;
  height: number;
}

export const webviews = {
  list: () => invoke<WebviewInfo[]>("list_webviews"),
  create: (args: CreateWebviewArgs) => invoke<null>("create_webview", { ...args }),
  goto: (label: string, url: string, waitUntil: WaitUntil = "load") => invoke<null>("goto", { label, url, waitUntil }),
  /** Like goto, but also takes app-local paths. */
  navigate: (label: string, url: string, waitUntil: WaitUntil = "load") =>
    invoke<null>("navigate_webview", { label, url, waitUntil }),
  goBack: (label: string) => invoke<null>("goback", { label }),
  goForward: (label: string) => invoke<null>("goforward", { label }),
  reload: (label: string) => invoke<null>("reload", { label }),
  /** The page script's result envelope as JSON text: {"success":true,"value":…} or {"success":false,"error":…}. */
  evaluate: (label: string, script: string) => invoke<string>("evaluate", { label, script }),
  getContent: (label: string) => invoke<WebviewContent>("get_content", { label }),
  getUrl: (label: string) => invoke<string>("get_webview_url", { label }),
  show: (placement: WebviewPlacement) => invoke<null>("show_webview", { ...placement }),
  hide: (label: string) => invoke<null>("hide_webview", { label }),
  close: (label: string) => invoke<null>("close_webview", { label }),
  changeTheme: (label: string, theme: WebviewTheme) => invoke<null>("change_webview_theme", { label, theme }),
  /** The downloads the view's pages tried since the last call, each refused (browser views never save files). */
  refusedDownloads: (label: string) => invoke<string[]>("webview_refused_downloads", { label }),
};

/** The commands the browser tools use; tests hand the tools a fake with the same shape. */
export type WebviewCommands = Pick<
  typeof webviews,
  "list" | "create" | "goto" | "goBack" | "goForward" | "reload" | "evaluate" | "getContent" | "getUrl" | "refusedDownloads"
>;
