// What the frame needs of the tables feature at start-up: the sidebar's list, the landing screen and the import
// wiring. Everything here is part of the entry bundle, so keep it light; the rest is in lazy.ts.
export { TableList } from "./TableList";
export { TablesLandingScreen } from "./landing/TablesLandingScreen";
export { installImports } from "./workspace/importService";
export { SheetProgressLine } from "./excel/SheetProgressLine";
