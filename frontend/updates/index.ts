// The update check the root starts after the first screen is painted.
export { startUpdateCheck } from "./updateCheck";
