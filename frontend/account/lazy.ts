// What the router and the start-up services load of the account after the first screen is painted.
export { AccountPage } from "./settings/AccountPage";
export { LoginPage } from "./login/LoginPage";
export { startDeepLinkHandling, startFocusSync } from "./startup";
