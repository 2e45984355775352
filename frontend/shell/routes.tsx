import { Navigate, type RouteObject } from "react-router";
import { AppLayout } from "./layout/AppLayout";
import { TablesLandingScreen } from "../tables";
import { lazyScreen } from "./lazyScreen";

// The tables workspace is the first screen, so it comes with the entry bundle; the other screens (the chat with
// the model SDKs above all) load after the first screen is painted, which keeps the start-up parse short.
const login = lazyScreen(async () => (await import("../account/lazy")).LoginPage);
const chats = lazyScreen(async () => (await import("../chat/lazy")).ChatPage);
const account = lazyScreen(async () => (await import("../account/lazy")).AccountPage);
const table = lazyScreen(async () => (await import("../tables/lazy")).TableViewScreen);
const help = lazyScreen(async () => (await import("./help/HelpPage")).HelpPage);

/** Loads every screen not in the entry bundle; answers when all are ready. */
export async function preloadScreens(): Promise<void> {
  await Promise.all([login, chats, account, table, help].map((screen) => screen.preload()));
}

// "/" and every path no route names land on the tables workspace, replacing the history entry.
export const routes: RouteObject[] = [
  { path: "/", element: <Navigate to="/tables" replace /> },
  { path: "/login", element: <login.Screen /> },
  {
    element: <AppLayout />,
    children: [
      { path: "/chats", element: <chats.Screen /> },
      { path: "/account", element: <account.Screen /> },
      { path: "/tables", element: <TablesLandingScreen /> },
      { path: "/tables/:id", element: <table.Screen /> },
      { path: "/help", element: <help.Screen /> },
    ],
  },
  { path: "*", element: <Navigate to="/tables" replace /> },
];
