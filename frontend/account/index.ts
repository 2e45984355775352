// What the frame needs of the account at start-up: the account menu in the sidebar's rail.
export { AccountUserMenu } from "./AccountUserMenu";
