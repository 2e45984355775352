// Names the host and the page agree on. The host registers the bridge's message handler under BRIDGE_HANDLER
// and labels the app's own window MAIN_WINDOW_LABEL; browser views are placed relative to that window.
export const BRIDGE_HANDLER = "gridwren";
export const MAIN_WINDOW_LABEL = "main";
