import { Navigate, type RouteObject } from "react-router";
import { AppLayout } from "./components/layout/AppLayout";
import { AccountScreen } from "./screens/account/AccountScreen";
import { ChatPage } from "./screens/chats/ChatPage";
import { HelpScreen } from "./screens/help/HelpScreen";
import { LoginScreen } from "./screens/login/LoginScreen";
import { TableViewScreen } from "./screens/table/TableViewScreen";
import { TablesLandingScreen } from "./screens/tables/TablesLandingScreen";

// "/" and every path no route names land on the tables workspace, replacing the history entry.
export const routes: RouteObject[] = [
  { path: "/", element: <Navigate to="/tables" replace /> },
  { path: "/login", element: <LoginScreen /> },
  {
    element: <AppLayout />,
    children: [
      { path: "/chats", element: <ChatPage /> },
      { path: "/account", element: <AccountScreen /> },
      { path: "/tables", element: <TablesLandingScreen /> },
      { path: "/tables/:id", element: <TableViewScreen /> },
      { path: "/help", element: <HelpScreen /> },
    ],
  },
  { path: "*", element: <Navigate to="/tables" replace /> },
];
