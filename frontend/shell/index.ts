// The app frame the entry mounts.
export { App } from "./App";
// The help screen's texts.
export { FAQ } from "./help/helpTexts";
