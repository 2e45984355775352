// The app's routes with the tables workspace screens in place, for measuring
// and looking at the workspace in the real host before the shell routes them.
import { Navigate, type RouteObject } from "react-router";
import { AppLayout } from "../../../frontend/components/layout/AppLayout";
import { AccountScreen } from "../../../frontend/screens/account/AccountScreen";
import { ChatScreen } from "../../../frontend/screens/chats/ChatScreen";
import { HelpScreen } from "../../../frontend/screens/help/HelpScreen";
import { LoginScreen } from "../../../frontend/screens/login/LoginScreen";
import { TableViewScreen } from "../../../frontend/screens/table/TableViewScreen";
import { TablesLandingScreen } from "../../../frontend/screens/tables/TablesLandingScreen";

export const routes: RouteObject[] = [
  { path: "/", element: <Navigate to="/tables" replace /> },
  { path: "/login", element: <LoginScreen /> },
  {
    element: <AppLayout />,
    children: [
      { path: "/chats", element: <ChatScreen /> },
      { path: "/account", element: <AccountScreen /> },
      { path: "/tables", element: <TablesLandingScreen /> },
      { path: "/tables/:id", element: <TableViewScreen /> },
      { path: "/help", element: <HelpScreen /> },
    ],
  },
  { path: "*", element: <Navigate to="/tables" replace /> },
];
