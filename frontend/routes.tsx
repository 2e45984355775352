import { Navigate, type RouteObject } from "react-router";
import { AppLayout } from "./components/layout/AppLayout";
import { AccountPage } from "./screens/account/AccountPage";
import { ChatPage } from "./screens/chats/ChatPage";
import { HelpPage } from "./screens/help/HelpPage";
import { LoginPage } from "./screens/login/LoginPage";
import { TableViewScreen } from "./screens/table/TableViewScreen";
import { TablesLandingScreen } from "./screens/tables/TablesLandingScreen";

// "/" and every path no route names land on the tables workspace, replacing the history entry.
export const routes: RouteObject[] = [
  { path: "/", element: <Navigate to="/tables" replace /> },
  { path: "/login", element: <LoginPage /> },
  {
    element: <AppLayout />,
    children: [
      { path: "/chats", element: <ChatPage /> },
      { path: "/account", element: <AccountPage /> },
      { path: "/tables", element: <TablesLandingScreen /> },
      { path: "/tables/:id", element: <TableViewScreen /> },
      { path: "/help", element: <HelpPage /> },
    ],
  },
  { path: "*", element: <Navigate to="/tables" replace /> },
];
