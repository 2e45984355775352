// The window facility's "show" for a view label, which the chat's placement
// calls first. On this host it acts on the main window's own web view;
// show_webview is what places and shows a browser view.
import { invoke } from "./bridge";

export const browserViewVisibility = {
  show: (label: string) => invoke<null>("webview.show", { label }),
};
